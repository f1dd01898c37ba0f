// The help page's feature guides and questions, in the order the page shows them.
export interface HelpScreenshot {
  src: string;
  // Also its caption.
  alt: string;
}

export interface HelpGuide {
  area: string;
  title: string;
  steps: readonly string[];
  screenshots: readonly HelpScreenshot[];
}

export interface HelpQuestion {
  question: string;
  answer: string;
}

const guide = (
  area: string,
  title: string,
  steps: readonly string[],
  screenshots: readonly HelpScreenshot[] = [],
): HelpGuide => ({ area, title, steps, screenshots });

export const helpGuides: readonly HelpGuide[] = [
  guide("Account & teams", "Accept an invitation and switch workspaces", [
    "Sign in from the account dialog with the same e-mail address the invitation was sent to.",
    "An invitation expires 14 days after it was sent.",
    "Accept it under Invitations in Settings; Koravent then opens that workspace. Switch between workspaces with Active organisation in the Koravent account section.",
    "If the invitation expired or went to another address, ask an owner or administrator to resend it.",
  ]),
  guide("Account & Settings", "Review your account and report branding", [
    "Settings shows your account, its active organisation and your role in the Koravent account section, where owners and administrators can also rename the workspace.",
    "Report branding, your logo and report colour, is set under Report branding in Settings; it stays on this device.",
    "Timers, programmes, the quiz and reports work on this device without an account.",
    "Signing out, from the same section of Settings, keeps your local data on this device.",
  ]),
  guide(
    "Quick Timer",
    "Start a quick timer",
    [
      "Open Quick Timer and choose a preset or type a duration; typing 20 means 20 minutes.",
      "Warnings come by themselves: amber, then blinking amber as the end nears, and red in overtime.",
      "Select Start Timer; the stage display shows the countdown on the screens you assigned in Outputs.",
      "Pause and resume from the live console, and add or remove time with the adjust buttons.",
      "Select End Timer when you are done; the timer returns to idle.",
    ],
    [
      {
        src: "/help/quick-timer.png",
        alt: "Choose a preset or enter a duration, then select Start Timer.",
      },
    ],
  ),
  guide(
    "Programmes",
    "Build and run a programme",
    [
      "Open New Programme and choose Start Blank, Upload Document or Use Template.",
      "Word, Excel and text PDF running orders are converted on this computer, offline.",
      "Set the date and start time, then give every item its duration.",
      "Select Launch Programme to go live, or turn on Auto Start and Auto Stop to let Koravent start and end it on time.",
      "Select Next to move to the next item while the programme runs.",
    ],
    [
      {
        src: "/help/new-programme.png",
        alt: "A programme can start blank, from a document or from a reusable template.",
      },
    ],
  ),
  guide("Account & Programmes", "Synchronise a programme between devices", [
    "Sign in to the same workspace on each device.",
    "Owners, administrators and planners can create synced programmes in that workspace.",
    "The other device picks up a synced programme within about a minute.",
    "When two devices change the same programme, the newest saved version wins.",
    "Programmes kept on this device only are never uploaded without your choice.",
  ]),
  guide("Programmes", "Recover an event that is running late", [
    "Mark each item Protected, Flexible or Optional in the Programme Builder.",
    "While the programme is live, Event Pace shows the projected finish and whether you are behind or ahead.",
    "Review the recovery plan it offers: flexible items are shortened and optional ones shortened or skipped.",
    "Approving a plan changes upcoming items only; the current and completed items stay as they are.",
  ]),
  guide("Rooms & Outputs", "Run different rooms and screens", [
    "Open Rooms and add a room for each space; each room timer runs independently of the main timer.",
    "Choose a room's screen on its card, and select Identify screen to see which display it is.",
    "In Outputs, each screen's content source chooses which timer it shows, so the screen in a room can follow that room's timer.",
    "Signed in, Create internet link on a room's card gives a read-only link that a phone or TV can follow.",
  ]),
  guide(
    "Outputs",
    "Prepare the audience display",
    [
      "Open Outputs and choose each output's source: the main timer or a room timer.",
      "Assign each output to a display, and select Identify to see which screen is which.",
      "Under Appearance & branding set the theme, colours and brand name, and turn on Show current date and time if you want it.",
      "Choose where messages appear with the ticker position.",
      "Use Preview to check the look, and Blackout to clear a screen at once.",
    ],
    [
      {
        src: "/help/output-settings.png",
        alt: "Appearance and branding are configured independently for each output.",
      },
    ],
  ),
  guide("Settings & Outputs", "Connect Koravent to ProPresenter", [
    "In ProPresenter, enable its network API and note the port.",
    "In Settings, turn on ProPresenter, enter the address and port and select Test connection.",
    "Choose the macros to run when a programme launches and when it ends.",
    "Choose item macros in the Programme Builder to fire them as each item starts.",
    "If ProPresenter disconnects, the timer keeps running; only the macros are missed.",
    "For a Transparent overlay, give the output a transparent background and place it over ProPresenter's output.",
  ]),
  guide("Programmes", "Use a pre-event countdown or welcome message", [
    "Select Launch Programme to open the live console before the event starts.",
    "Select Begin countdown to count down to the start time, and adjust it if the start moves.",
    "Show a Full screen message to welcome the audience.",
    "Start the first item when the event begins.",
  ]),
  guide("Collaboration", "Invite event leads and teams", [
    "An internet connection is needed for communication only; timing works without it.",
    "Start the room on the Collaboration page and wait for the connection check.",
    "Share the link or QR code of each role with the right people.",
    "Event leads and teams send messages and requests; the operator approves every change.",
    "Treat the links as private credentials: anyone with one can join in that role.",
  ]),
  guide("Quiz", "Create and operate a quiz", [
    "Add contestants or teams on the Quiz page.",
    "Import questions from Excel, CSV or Word.",
    "Lock the final answer, then reveal it to the audience.",
    "Award points and bonus points; use Undo to correct the last result.",
    "Show the leaderboard on the stage display.",
  ]),
  guide("Templates", "Use templates", [
    "Create a template with the running order you use repeatedly.",
    "Select Use Template to start a new programme from it.",
  ]),
  guide("Activity", "Review decisions after an event", [
    "Open Activity to review timer, programme, quiz and approval decisions.",
    "Filter the record by kind or by words.",
    "Select Export CSV to save the activity record.",
    "Message contents and credentials are never recorded.",
  ]),
  guide("Reports", "Review and download event reports", [
    "A report is created when a programme completes.",
    "Choose the last 7 days, the last 30 days, all time or custom dates.",
    "Open one event for its own PDF report.",
    "Select Download PDF or CSV to share the reports.",
  ]),
  guide("Settings", "Back up or move Koravent data", [
    "In Settings, select Save backup to write a backup file of this device's data.",
    "On the other device, select Restore backup and choose that file.",
    "Backups leave out account sessions, credentials and other data that belongs to this device only.",
  ]),
  guide(
    "Settings",
    "Check for and install an update",
    [
      "Open Software updates in Settings, or select Check for updates in the sidebar.",
      "Finish the active timer or programme first; updates wait until nothing is live.",
      "Select Install and restart; Koravent reopens on the new version when the installation is complete.",
      "Keep a recent backup before you update.",
    ],
    [
      {
        src: "/help/software-updates.png",
        alt: "Manual update checks are available under Settings → Software updates.",
      },
    ],
  ),
];

const faq = (question: string, answer: string): HelpQuestion => ({ question, answer });

export const helpQuestions: readonly HelpQuestion[] = [
  faq(
    "Does Koravent work without internet?",
    "Yes. Timers, programmes, outputs, the quiz and reports work offline on this computer. Account sync and collaboration need an internet connection.",
  ),
  faq(
    "How do I change account?",
    "Sign out in the Koravent account section of Settings, then sign in with the other account. Your local data stays on this device.",
  ),
  faq(
    "Who can change a live timer or programme?",
    "Only the operator at this computer. Event leads and teams send requests, and the operator approves or declines them.",
  ),
  faq(
    "Why did a phone return to the join screen?",
    "Its session expired or its temporary access was lost. Reopen the link or enter the room code again.",
  ),
  faq(
    "What should I do before an event?",
    "Open Koravent early, confirm the programme, test every output, check the internet connection if you use collaboration, and send a test request.",
  ),
  faq(
    "How do I fix a wrongly awarded quiz point?",
    "Select Undo last result and record the result again. The correction shows in Activity.",
  ),
  faq(
    "Where is my information stored?",
    "On this device. Workspace programmes are also synced to your workspace. Signing out is not an encrypted wipe of this device.",
  ),
  faq(
    "Can Koravent email reports yet?",
    "Not yet. Download the PDF or CSV report and share it yourself.",
  ),
  faq(
    "What information is included in an executive report?",
    "Timing metrics, trends, allocation charts, recommendations and an event breakdown. Messages, codes and links are never included.",
  ),
  faq(
    "Why is a report marked incomplete?",
    "Some planned items were neither completed nor skipped before the programme ended.",
  ),
  faq(
    "What happens if Koravent closes unexpectedly?",
    "At the next start Koravent may offer a diagnostic report that you can review or delete. Nothing is uploaded.",
  ),
  faq(
    "Will an internet interruption stop the event timer?",
    "No. The timer runs on this computer. A cloud room that ended while offline must be created again.",
  ),
  faq(
    "Why should I create a backup?",
    "Only workspace programmes are synced. Everything else, such as templates, reports and settings, lives on this device only.",
  ),
];

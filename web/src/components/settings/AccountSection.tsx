// Placeholder while this section is being built; it draws nothing yet.
import type { AccountSession } from "../../stores/accountSession";

export function AccountSection(_props: { session: AccountSession | null }) {
  return null;
}

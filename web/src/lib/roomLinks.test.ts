import { describe, expect, it } from "vitest";
import { localRoom } from "../test/fakeSocket";
import type { RoomDescriptor } from "./room";
import { invitationText, roleLinks } from "./roomLinks";

const cloudRoom: RoomDescriptor = {
  ...localRoom,
  transport: "cloud",
  port: 0,
  pin: "",
  observerUrl: "https://relay.example.org/r/1?role=observer&token=o",
};

describe("role links", () => {
  it.each([
    ["local", localRoom, "http://192.0.2.10:47000/join/observertoken?view=quiz"],
    ["cloud", cloudRoom, "https://relay.example.org/r/1?role=observer&token=o&view=quiz"],
  ])("a %s room's quiz view link is %s", (_, room, quiz) => {
    expect(roleLinks(room).map((link) => link.label)).toEqual([
      "Event Lead",
      "Coordinator",
      "Operator",
      "Audience Display",
      "Quiz Coordinator",
    ]);
    expect(roleLinks(room).at(-1)!.url).toBe(quiz);
  });

  it("invites to a local room with its PIN, to a cloud room without a PIN line", () => {
    const link = { label: "Event Lead", url: "https://join.example/x" };
    expect(invitationText(localRoom, link)).toBe(
      "Koravent Event Lead invitation\n\nOpen this link to join the event team:\n" +
        "https://join.example/x\nRoom code: 482913\n\nKeep this invitation private.",
    );
    expect(invitationText(cloudRoom, link)).not.toContain("Room code");
  });
});

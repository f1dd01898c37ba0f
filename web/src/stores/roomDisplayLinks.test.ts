import { describe, expect, it } from "vitest";
import { cloudDisplayRoom, linkStoreFixture, NOW, storedLink } from "../test/roomLinks";

describe("loading the stored links", () => {
  it.each([
    ["a link whose time is up", [storedLink("a", { expiresAt: NOW })], []],
    [
      "a local room",
      [storedLink("a", { descriptor: { ...cloudDisplayRoom("a"), transport: "local" } })],
      [],
    ],
    [
      "a descriptor without observerUrl",
      [storedLink("a", { descriptor: { ...cloudDisplayRoom("a"), observerUrl: undefined } })],
      [],
    ],
    ["a room id that is not text", [storedLink("a", { timerRoomId: 7 })], []],
    [
      "nine links",
      "abcdefghi".split("").map((id) => storedLink(id)),
      ["a", "b", "c", "d", "e", "f", "g", "h"],
    ],
    [
      "a good link next to a bad one",
      [storedLink("a", { createdAt: "x" }), storedLink("b")],
      ["b"],
    ],
  ])("keeps what is worth connecting: %s", (_case, stored, kept) => {
    const fixture = linkStoreFixture(JSON.stringify(stored));
    const links = fixture.links.getLinks();
    expect(links.map((link) => link.timerRoomId)).toEqual(kept);
    expect(links.every((link) => link.connection === "connecting")).toBe(true);
  });

  it.each([
    ["bad JSON", "[{"],
    ["an object", "{}"],
    ["nothing stored", null],
  ])("holds no links for %s", (_case, text) => {
    expect(linkStoreFixture(text).links.getLinks()).toEqual([]);
  });
});

describe("changing the links", () => {
  it("set replaces the room's link and places it last, stored with its expiry", () => {
    const fixture = linkStoreFixture(JSON.stringify([storedLink("a"), storedLink("b")]));
    const replacement = {
      ...cloudDisplayRoom("a"),
      sessionId: "fedcba9876543210",
      expiresInSeconds: 60,
    };
    fixture.links.set("a", replacement);
    const expected = {
      timerRoomId: "a",
      descriptor: replacement,
      createdAt: NOW,
      expiresAt: NOW + 60_000,
      connection: "connecting",
    };
    expect(fixture.links.getLinks().map((link) => link.timerRoomId)).toEqual(["b", "a"]);
    expect(fixture.links.getLinks()[1]).toEqual(expected);
    expect(JSON.parse(fixture.stored()!)[1]).toEqual(expected);
  });

  it("setConnection tells readers of a real change only and never writes it", () => {
    const fixture = linkStoreFixture(JSON.stringify([storedLink("a")]));
    const before = fixture.stored();
    let told = 0;
    fixture.links.subscribe(() => (told += 1));
    for (const connection of ["connected", "connected", "reconnecting"] as const) {
      fixture.links.setConnection("a", connection);
    }
    fixture.links.setConnection("unknown", "connected");
    expect(told).toBe(2);
    expect(fixture.links.getLinks()[0]!.connection).toBe("reconnecting");
    expect(fixture.stored()).toBe(before);
  });

  it("remove announces the end while the link is still listed, then drops and stores", () => {
    const fixture = linkStoreFixture(JSON.stringify([storedLink("a"), storedLink("b")]));
    fixture.links.remove("a");
    fixture.links.remove("no-link");
    expect(fixture.ends).toEqual([
      { timerRoomId: "a", listed: ["a", "b"] },
      { timerRoomId: "no-link", listed: ["b"] },
    ]);
    expect(
      JSON.parse(fixture.stored()!).map((link: { timerRoomId: string }) => link.timerRoomId),
    ).toEqual(["b"]);
  });
});

import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { INVALID_SHARE_LINK } from "../../lib/shareQr";
import { localRoom } from "../../test/fakeSocket";
import { ShareQrDialog } from "./ShareQrDialog";

afterEach(cleanup);

function showQr(url: string, localRoomAddress?: string) {
  render(
    <ShareQrDialog
      open
      onOpenChange={() => {}}
      label="Event Lead"
      url={url}
      localRoomAddress={localRoomAddress}
    />,
  );
}

describe("share QR dialog", () => {
  it.each([
    ["an https link", "https://relay.example.org/r/1?role=pastor&token=t", undefined],
    ["plain http on 127.0.0.1", "http://127.0.0.1:8787/r/1", undefined],
    ["plain http on localhost", "http://localhost/r/1", undefined],
    [
      "the local room's own quiz link",
      `${localRoom.observerUrl}?view=quiz`,
      localRoom.localAddress,
    ],
  ])("draws %s as a code with the link under it", (_, url, address) => {
    showQr(url, address);
    expect(screen.getByRole("img", { name: "Event Lead QR code" })).toBeTruthy();
    expect(screen.getByText(url)).toBeTruthy();
    expect(screen.queryByText(INVALID_SHARE_LINK)).toBeNull();
  });

  it.each([
    [
      "the local room's host on another port",
      "http://192.0.2.10:47001/join/t",
      localRoom.localAddress,
    ],
    ["a local room link without the room's address", localRoom.pastorUrl, undefined],
    ["ftp", "ftp://relay.example.org/r/1", undefined],
    ["plain http elsewhere", "http://example.com/r/1", undefined],
    ["no link at all", "not a link", undefined],
  ])("refuses %s", (_, url, address) => {
    showQr(url, address);
    expect(screen.getByText(INVALID_SHARE_LINK)).toBeTruthy();
    expect(screen.queryByRole("img")).toBeNull();
  });

  it("names itself after the role and warns only about sensitive links", () => {
    render(
      <ShareQrDialog
        open
        onOpenChange={() => {}}
        label="Audience Display"
        url="https://relay.example.org/v"
        sensitive={false}
      />,
    );
    expect(screen.getByRole("dialog", { name: "Audience Display QR code" })).toBeTruthy();
    expect(screen.queryByText(/receives this role’s access/)).toBeNull();
  });
});

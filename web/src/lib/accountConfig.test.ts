import { describe, expect, it } from "vitest";
import { accountConfigFrom, isAccountServiceConfigured } from "./accountConfig";

const KEY_20 = "k".repeat(20);

describe("account service configuration", () => {
  it.each([
    ["https address", "https://accounts.example.org", KEY_20, true],
    ["loopback http by address", "http://127.0.0.1:47321", KEY_20, true],
    ["loopback http over IPv6", "http://[::1]:47321", KEY_20, true],
    ["loopback http by name", "http://localhost:47321", KEY_20, true],
    ["LAN http", "http://192.168.1.20:47321", KEY_20, false],
    ["http to a name that starts like loopback", "http://localhost.example.org", KEY_20, false],
    ["http whose user part names loopback", "http://127.0.0.1@accounts.example.org", KEY_20, false],
    ["no address", "", KEY_20, false],
    ["a key of 19 characters", "https://accounts.example.org", "k".repeat(19), false],
    ["a key of 20 characters", "http://127.0.0.1:47321", KEY_20, true],
  ])("%s", (_case, serviceUrl, publicKey, configured) => {
    expect(isAccountServiceConfigured({ serviceUrl, publicKey })).toBe(configured);
  });

  it("removes one trailing slash and puts the reset page on the maker's site", () => {
    const config = accountConfigFrom({
      serviceUrl: "https://accounts.example.org//",
      publicKey: KEY_20,
      termsUrl: "https://maker.example/terms",
      privacyUrl: "https://maker.example/privacy",
      makerSiteUrl: "https://maker.example/",
    });
    expect(config).toEqual({
      serviceUrl: "https://accounts.example.org/",
      publicKey: KEY_20,
      termsUrl: "https://maker.example/terms",
      privacyUrl: "https://maker.example/privacy",
      resetPasswordUrl: "https://maker.example/account/reset-password",
    });
  });
});

// Where the account service is and what the account dialog links to: build settings, fixed
// when the interface is built (CMake cache variables, handed over by vite.config.ts).

export interface AccountConfig {
  // The service's base address, without a trailing "/".
  serviceUrl: string;
  // Sent as the apikey header of every call.
  publicKey: string;
  termsUrl: string;
  privacyUrl: string;
  // The maker's page that a password-reset mail leads to.
  resetPasswordUrl: string;
}

const withoutTrailingSlash = (address: string): string =>
  address.endsWith("/") ? address.slice(0, -1) : address;

export function accountConfigFrom(settings: {
  serviceUrl: string;
  publicKey: string;
  termsUrl: string;
  privacyUrl: string;
  makerSiteUrl: string;
}): AccountConfig {
  return {
    serviceUrl: withoutTrailingSlash(settings.serviceUrl),
    publicKey: settings.publicKey,
    termsUrl: settings.termsUrl,
    privacyUrl: settings.privacyUrl,
    resetPasswordUrl: `${withoutTrailingSlash(settings.makerSiteUrl)}/account/reset-password`,
  };
}

export const accountConfig: AccountConfig = accountConfigFrom({
  serviceUrl: __KORAVENT_ACCOUNTS_URL__,
  publicKey: __KORAVENT_ACCOUNTS_PUBLIC_KEY__,
  termsUrl: __KORAVENT_TERMS_URL__,
  privacyUrl: __KORAVENT_PRIVACY_URL__,
  makerSiteUrl: __KORAVENT_MAKER_SITE_URL__,
});

// Plain HTTP only to this computer, where the local services run; anything else needs HTTPS.
const loopbackHosts = ["127.0.0.1", "[::1]", "localhost"];

function isLoopbackHttp(address: string): boolean {
  if (!address.startsWith("http://")) return false;
  try {
    return loopbackHosts.includes(new URL(address).hostname);
  } catch {
    return false;
  }
}

export const MIN_PUBLIC_KEY_LENGTH = 20;

// Whether the account service can be used: a secure (or loopback) address and a real key.
export const isAccountServiceConfigured = (
  config: Pick<AccountConfig, "serviceUrl" | "publicKey">,
): boolean =>
  (config.serviceUrl.startsWith("https://") || isLoopbackHttp(config.serviceUrl)) &&
  config.publicKey.length >= MIN_PUBLIC_KEY_LENGTH;

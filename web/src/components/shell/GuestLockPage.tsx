import { Lock } from "lucide-react";

interface GuestLockPageProps {
  rememberedAccount: boolean;
  onUnlock: () => void;
}

// Stands in for an account-only page while the operator works as a guest.
export function GuestLockPage({ rememberedAccount, onUnlock }: GuestLockPageProps) {
  return (
    <div className="flex min-h-full flex-col items-center justify-center gap-3 p-8 text-center">
      <Lock aria-hidden className="size-10 text-muted-foreground" />
      <h1 className="text-2xl font-semibold">
        {rememberedAccount ? "Return to your account" : "Sign in to use this feature"}
      </h1>
      <p className="text-muted-foreground">Your offline programmes and timers remain available.</p>
      <button
        type="button"
        onClick={onUnlock}
        className="mt-2 rounded-md bg-primary px-4 py-2 font-medium text-primary-foreground hover:opacity-90"
      >
        {rememberedAccount ? "Return to account" : "Sign in"}
      </button>
    </div>
  );
}

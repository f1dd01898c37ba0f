import { Modal } from "../ui/Modal";
import type { AccountContextValue } from "../account/useAccount";

interface LockedFeatureDialogProps {
  label: string;
  account: AccountContextValue;
  onClose: () => void;
}

// Tells a guest why a feature is out of reach and offers the way back to an account.
export function LockedFeatureDialog({ label, account, onClose }: LockedFeatureDialogProps) {
  const signInLabel = account.rememberedAccount ? "Return to account" : "Sign in";

  return (
    <Modal title={<>{label} is locked</>} onClose={onClose}>
      <p className="mt-2 text-sm text-muted-foreground">
        {account.rememberedAccount
          ? "This feature is unavailable in guest mode. Return to your linked account to continue."
          : "Sign in while connected to the internet to unlock this feature."}
      </p>
      {label === "Collaboration" && (
        <p className="mt-2 text-sm text-muted-foreground">
          Collaboration also requires an internet connection.
        </p>
      )}
      <div className="mt-6 flex justify-end gap-2">
        <button
          type="button"
          onClick={onClose}
          className="rounded-md border px-4 py-2 text-sm font-medium hover:bg-accent"
        >
          Stay offline
        </button>
        <button
          type="button"
          onClick={() => {
            onClose();
            account.showSignIn();
          }}
          className="rounded-md bg-primary px-4 py-2 text-sm font-medium text-primary-foreground hover:opacity-90"
        >
          {signInLabel}
        </button>
      </div>
    </Modal>
  );
}

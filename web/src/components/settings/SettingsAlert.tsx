// The line under a settings control that says why a typed value was not taken.
export function SettingsAlert({ message }: { message: string | null }) {
  if (message === null) return null;
  return (
    <p role="alert" className="text-sm text-destructive">
      {message}
    </p>
  );
}

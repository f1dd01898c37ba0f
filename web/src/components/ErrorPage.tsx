import { useRouter, type ErrorComponentProps } from "@tanstack/react-router";
import { useEffect } from "react";

// Shown when a route fails while rendering; the error itself goes to the developer console.
export function ErrorPage({ error, reset }: ErrorComponentProps) {
  const router = useRouter();

  useEffect(() => {
    console.error(error);
  }, [error]);

  const tryAgain = () => {
    void router.invalidate();
    reset();
  };

  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-3 bg-background p-8 text-center text-foreground">
      <h1 className="text-2xl font-semibold">This page didn't load</h1>
      <p className="max-w-md text-muted-foreground">
        Something went wrong on our end. You can try refreshing or head back home.
      </p>
      <div className="mt-2 flex items-center gap-4">
        <button
          type="button"
          onClick={tryAgain}
          className="rounded-md bg-primary px-4 py-2 font-medium text-primary-foreground hover:opacity-90"
        >
          Try again
        </button>
        {/* A plain link, so it works even when the router itself is what failed. */}
        <a href="/" className="font-medium underline underline-offset-4">
          Go home
        </a>
      </div>
    </main>
  );
}

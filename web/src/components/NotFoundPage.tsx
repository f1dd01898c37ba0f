import { Link } from "@tanstack/react-router";

// Shown for any path outside the route table.
export function NotFoundPage() {
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-3 p-8 text-center">
      <p className="font-mono text-5xl font-bold text-slate-500">404</p>
      <h1 className="text-2xl font-semibold">Page not found</h1>
      <p className="text-slate-400">
        The page you're looking for doesn't exist or has been moved.
      </p>
      <Link
        to="/"
        className="mt-2 rounded-md bg-slate-800 px-4 py-2 font-medium text-slate-100 hover:bg-slate-700"
      >
        Go home
      </Link>
    </main>
  );
}

import { QueryClient } from "@tanstack/react-query";
import { createRouter, type RouterHistory } from "@tanstack/react-router";
import { ErrorPage } from "./components/ErrorPage";
import { routeTree } from "./routeTree.gen";

export interface RouterContext {
  queryClient: QueryClient;
}

// Tests pass a memory history; the app uses the browser's.
export function createAppRouter(options: { history?: RouterHistory } = {}) {
  const queryClient = new QueryClient();
  return createRouter({
    routeTree,
    context: { queryClient },
    history: options.history,
    scrollRestoration: true,
    // Route data is never served from the preload cache.
    defaultPreloadStaleTime: 0,
    // A page that fails is caught under the root, so the root's guards and watcher stay.
    defaultErrorComponent: ErrorPage,
  });
}

declare module "@tanstack/react-router" {
  interface Register {
    router: ReturnType<typeof createAppRouter>;
  }
}

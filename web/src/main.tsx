import { RouterProvider } from "@tanstack/react-router";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { normaliseEntryPath } from "./lib/entry-path";
import { createAppRouter } from "./router";

normaliseEntryPath(window.location, window.history);

const router = createAppRouter();

const container = document.getElementById("root");
if (container === null) throw new Error("index.html has no #root element");

createRoot(container).render(
  <StrictMode>
    <RouterProvider router={router} />
  </StrictMode>,
);

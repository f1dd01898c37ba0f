import { configure } from "@testing-library/react";
import { vi } from "vitest";

// Route modules are loaded on demand; on a busy machine the first load of a page can take
// longer than Testing Library's one-second default, which is not what these tests measure.
configure({ asyncUtilTimeout: 10_000 });

// Pages render inside the shell, whose guided tour opens until it was done once. As in the
// browser and desktop harnesses, tests find it done (it still opens on a restart request);
// a test about the tour unmocks this.
vi.mock("../lib/guidedTour", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../lib/guidedTour")>()),
  isTourComplete: () => true,
}));

import { configure } from "@testing-library/react";
import { beforeEach } from "vitest";

// Route modules are loaded on demand; on a busy machine the first load of a page can take
// longer than Testing Library's one-second default, which is not what these tests measure.
configure({ asyncUtilTimeout: 10_000 });

// Pages render inside the shell, whose guided tour opens until it was done once. As in the
// browser and desktop harnesses, tests find it done, also after clearing storage; a test about
// the tour removes the key itself.
const TOUR_KEY = "koravent.tour.v1";
if (typeof window !== "undefined") {
  const local = window.localStorage;
  const clear = local.clear.bind(local);
  Object.defineProperty(local, "clear", {
    configurable: true,
    value: () => {
      clear();
      local.setItem(TOUR_KEY, "complete");
    },
  });
  beforeEach(() => local.setItem(TOUR_KEY, "complete"));
}

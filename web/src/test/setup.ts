import { configure } from "@testing-library/react";

// Route modules are loaded on demand; on a busy machine the first load of a page can take
// longer than Testing Library's one-second default, which is not what these tests measure.
configure({ asyncUtilTimeout: 10_000 });

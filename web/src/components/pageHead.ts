// The document head of a route: its title and the descriptive text the desktop never shows.
export function pageHead(title: string, description: string) {
  return () => ({
    meta: [{ title }, { name: "description", content: description }],
  });
}

// Display windows are full-screen outputs; search engines are asked to leave them alone.
export function displayHead(title: string, description: string) {
  return () => ({
    meta: [
      { title },
      { name: "description", content: description },
      { name: "robots", content: "noindex,nofollow" },
    ],
  });
}

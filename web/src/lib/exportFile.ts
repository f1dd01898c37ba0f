// Plain-browser downloads and the file name of a path a native save command answered.
export const DOWNLOAD_RELEASE_MS = 2000;

export const downloadFile = (
  name: string,
  data: BlobPart,
  type: string,
  schedule: (run: () => void, ms: number) => unknown = setTimeout,
): void => {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  // Released later: some browsers start reading the address only after the click returns.
  schedule(() => URL.revokeObjectURL(url), DOWNLOAD_RELEASE_MS);
};

/** The last segment of a saved path, split at each slash or backslash; `fallback` when empty. */
export const fileNameOfPath = (path: string, fallback = ""): string =>
  path.split(/[\\/]/).pop() || fallback;

// A document benchmark's file, handed to a page's file field as a picked file arrives.

// Puts the sample into the page's memory first, so the clock that `handFileTo` starts measures
// the interface's own work, not the test driver's transfer of the bytes.
export async function loadFileIntoPage(page, baseUrl, { name, mimeType, bytes }) {
  const fileUrl = `${baseUrl}/__bench/${name}`;
  await page.route(fileUrl, (route) => route.fulfill({ body: bytes, contentType: mimeType }));
  await page.evaluate(
    async ({ url, fileName, type }) => {
      const blob = await (await fetch(url)).blob();
      window.__benchFile = new File([blob], fileName, { type });
    },
    { url: fileUrl, fileName: name, type: mimeType },
  );
}

// Hands the loaded file to the field; returns the page's clock at that moment.
export const handFileTo = (field) =>
  field.evaluate((input) => {
    const from = performance.now();
    const transfer = new DataTransfer();
    transfer.items.add(window.__benchFile);
    input.files = transfer.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));
    return from;
  });

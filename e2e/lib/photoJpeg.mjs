// A photograph-like JPEG made inside a page (Chromium or the desktop webview), so that tests and
// benchmarks need no large file in the repository. Soft noise scaled up from a smaller grid
// compresses about as a photograph does; the generator is seeded, so the size is the same on
// every run. Pass the function to the page (its source is self-contained).

// Resolves with the JPEG's bytes as base64 text.
// At 4000 × 3000 the defaults give about 1.5 MB.
export function makePhotoJpeg({ width, height, quality = 0.8, grid = 16, seed = 7 }) {
  let state = seed >>> 0 || 1;
  const random = () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) / 4294967296;
  };
  const small = document.createElement("canvas");
  small.width = Math.ceil(width / grid);
  small.height = Math.ceil(height / grid);
  const smallContext = small.getContext("2d");
  const pixels = smallContext.createImageData(small.width, small.height);
  for (let index = 0; index < pixels.data.length; index += 4) {
    pixels.data[index] = random() * 256;
    pixels.data[index + 1] = random() * 256;
    pixels.data[index + 2] = random() * 256;
    pixels.data[index + 3] = 255;
  }
  smallContext.putImageData(pixels, 0, 0);
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  context.imageSmoothingEnabled = true;
  context.drawImage(small, 0, 0, width, height);
  return new Promise((resolve, reject) =>
    canvas.toBlob(
      (blob) => {
        if (blob === null) return reject(new Error("the page could not encode a JPEG"));
        const reader = new FileReader();
        reader.onload = () => resolve(String(reader.result).split(",")[1]);
        reader.onerror = () => reject(reader.error);
        reader.readAsDataURL(blob);
      },
      "image/jpeg",
      quality,
    ),
  );
}

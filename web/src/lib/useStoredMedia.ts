// An object address for a file of the media store, for <img> and <video>. The address lives
// as long as the calling view shows that key; null while loading or when this device lacks it.
import { useEffect, useState } from "react";
import { mediaStore, type MediaStore } from "./mediaStore";

export function useStoredMediaUrl(
  key: string | null | undefined,
  store: MediaStore = mediaStore,
): string | null {
  const [shown, setShown] = useState<{ key: string; url: string } | null>(null);

  useEffect(() => {
    if (!key) return;
    let current = true;
    let url: string | undefined;
    store.get(key).then(
      (blob) => {
        if (!current || blob === undefined) return;
        url = URL.createObjectURL(blob);
        setShown({ key, url });
      },
      // A device without the bytes shows nothing rather than failing the view.
      () => undefined,
    );
    return () => {
      current = false;
      if (url !== undefined) URL.revokeObjectURL(url);
    };
  }, [key, store]);

  return shown !== null && shown.key === key ? shown.url : null;
}

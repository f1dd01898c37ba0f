// The install state of one place that offers an update: whether it runs, its download's
// progress and the place's failure text. It ends with the place.
import { useCallback, useEffect, useState } from "react";
import { holdAutomaticUpdate } from "../stores/updatePlaces";
import { installUpdate, nextProgress, noProgress, type DownloadProgress } from "./updater";

export interface UpdateInstall {
  installing: boolean;
  progress: DownloadProgress;
  error: string | null;
  install(version: string): Promise<void>;
}

// A running install holds the automatic update dialog back, except the automatic dialog's own.
export function useUpdateInstall(failureText: string, holdsAutomatic = true): UpdateInstall {
  const [installing, setInstalling] = useState(false);
  const [progress, setProgress] = useState(noProgress);
  const [error, setError] = useState<string | null>(null);

  useEffect(
    () => (installing && holdsAutomatic ? holdAutomaticUpdate() : undefined),
    [installing, holdsAutomatic],
  );

  const install = useCallback(
    async (version: string) => {
      setInstalling(true);
      setError(null);
      setProgress(noProgress);
      const restarting = await installUpdate(version, (event) =>
        setProgress((held) => nextProgress(held, event)),
      );
      // After a successful install the program restarts; the place stays busy until then.
      if (restarting) return;
      setInstalling(false);
      setError(failureText);
    },
    [failureText],
  );

  return { installing, progress, error, install };
}

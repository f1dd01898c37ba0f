import { renderHook, waitFor } from "@testing-library/react";
import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it, vi } from "vitest";
import { createMediaStore } from "./mediaStore";
import { useStoredMediaUrl } from "./useStoredMedia";

describe("useStoredMediaUrl", () => {
  it("gives an object address for a stored file and releases it when the key changes", async () => {
    const store = createMediaStore(() => new IDBFactory());
    const key = await store.put(new Blob([new Uint8Array([1, 2])], { type: "image/png" }));
    const create = vi.spyOn(URL, "createObjectURL").mockReturnValue("blob:intro");
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => undefined);
    const { result, rerender } = renderHook(({ shown }) => useStoredMediaUrl(shown, store), {
      initialProps: { shown: key as string | null },
    });
    await waitFor(() => expect(result.current).toBe("blob:intro"));
    expect((create.mock.calls[0]![0] as Blob).type).toBe("image/png");
    rerender({ shown: null });
    expect(result.current).toBeNull();
    expect(revoke).toHaveBeenCalledWith("blob:intro");
  });

  it("shows nothing for a file this device does not hold", async () => {
    const store = createMediaStore(() => new IDBFactory());
    const get = vi.spyOn(store, "get");
    const { result } = renderHook(() => useStoredMediaUrl(`sha256-${"1".repeat(64)}`, store));
    await waitFor(() => expect(get).toHaveBeenCalled());
    await get.mock.results[0]!.value;
    expect(result.current).toBeNull();
  });
});

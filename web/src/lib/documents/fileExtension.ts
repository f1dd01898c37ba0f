// The text after the last "." of a file name, in lower case; empty when the name has no ".".
export const fileExtension = (name: string): string => {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
};

// A Word part's XML, kept as it unpacks only up to where its text passes the imports' text
// limit, or up to the bytes allowed for it, whichever comes first; the elements still open there
// are then closed, so the converter reads a whole, smaller document. The imports keep at most
// 500,000 characters of a document's text, and a 10 MB file can unpack to a hundred megabytes
// of XML that the converter would turn into gigabytes of nodes: its first megabytes carry all
// the text that is kept.
//
// Only characters that survive the imports' clean-up are counted (not blanks, no-break spaces,
// or the invisible marks it removes), and only in the text runs the converter reads (`w:t`
// outside the first of two alternative contents), so the text kept always begins with the
// whole of what the imports would keep from the uncut document.

export const WORD_TEXT_LIMIT = 500_000;

const LT = 0x3c;
const GT = 0x3e;
const SLASH = 0x2f;
const AMP = 0x26;
const SEMICOLON = 0x3b;

// Code points the imports' clean-up removes or folds into a blank.
const BLANKS = new Set([0x00, 0x09, 0x0a, 0x0d, 0x20, 0xa0, 0x200b, 0xfeff]);
const NAMED_BLANKS = new Set(["nbsp"]);

const enum State {
  Text,
  TagName,
  Tag,
  Quoted,
  Markup,
  Reference,
}

const latin1 = new TextDecoder("latin1");

export class WordTextCut {
  private readonly chunks: Uint8Array[] = [];
  private offset = 0;
  private state = State.Text;
  private cutAt = -1;
  // The last place where the XML may be cut: between characters of text, or between tags.
  private safe = 0;
  private readonly open: string[] = [];
  private closingBytes = 0;
  private textCount = 0;
  private inChoice = 0;
  // The tag being read: where it starts, its name, whether it closes or closes itself.
  private tagStart = 0;
  private name: number[] = [];
  private closes = false;
  private lastByte = 0;
  private quote = 0;
  // A comment, CDATA section or processing instruction: its first bytes, then its end's.
  private markup: number[] = [];
  private markupEnd = "";
  private reference: number[] = [];
  // Bytes still due of the UTF-8 character being read, and its code point so far.
  private pending = 0;
  private codePoint = 0;

  constructor(
    private readonly budget: number,
    private readonly textLimit = WORD_TEXT_LIMIT,
  ) {}

  get cut(): boolean {
    return this.cutAt >= 0;
  }

  get keptBytes(): number {
    return this.cut ? this.cutAt + this.closingBytes : this.offset;
  }

  // Takes the next unpacked bytes; false once the part is cut and needs no more.
  push(chunk: Uint8Array): boolean {
    if (this.cut) return false;
    let index = 0;
    for (; index < chunk.length && !this.cut; index += 1) {
      const before = this.safe;
      this.step(chunk[index]!);
      // The byte just read does not fit: cut at the last safe place before it.
      if ((this.cut ? this.cutAt : this.offset) + this.closingBytes > this.budget) {
        this.cutAt = this.safe === this.offset ? before : this.safe;
      }
    }
    // Kept whole up to the byte read last; a cut may lie in an earlier chunk.
    this.chunks.push(chunk.subarray(0, index));
    return !this.cut;
  }

  // The kept XML, with the elements open at the cut closed.
  bytes(): Uint8Array {
    const closing = this.cut
      ? this.open
          .slice()
          .reverse()
          .map((name) => `</${name}>`)
          .join("")
      : "";
    const kept = this.cut ? this.cutAt : this.offset;
    const whole = new Uint8Array(kept + closing.length);
    let at = 0;
    for (const chunk of this.chunks) {
      if (at >= kept) break;
      const piece = chunk.subarray(0, kept - at);
      whole.set(piece, at);
      at += piece.length;
    }
    for (let index = 0; index < closing.length; index += 1)
      whole[at + index] = closing.charCodeAt(index);
    return whole;
  }

  private step(byte: number) {
    this.offset += 1;
    switch (this.state) {
      case State.Text:
        return this.text(byte);
      case State.Reference:
        return this.referenceByte(byte);
      case State.TagName:
        return this.tagName(byte);
      case State.Tag:
        return this.tag(byte);
      case State.Quoted:
        if (byte === this.quote) this.state = State.Tag;
        return;
      case State.Markup:
        return this.markupByte(byte);
    }
  }

  private text(byte: number) {
    if (byte === LT || byte === AMP) this.pending = 0;
    if (byte === LT) {
      this.tagStart = this.offset - 1;
      this.safe = this.tagStart;
      this.name = [];
      this.closes = false;
      this.lastByte = 0;
      this.state = State.TagName;
      return;
    }
    if (byte === AMP) {
      this.reference = [];
      this.state = State.Reference;
      return;
    }
    if (byte < 0x80) return this.character(byte);
    if (byte >= 0xc0) {
      this.pending = byte >= 0xf0 ? 3 : byte >= 0xe0 ? 2 : 1;
      this.codePoint = byte & (0x3f >> this.pending);
      return;
    }
    // A continuation byte; one out of place counts as a character of its own.
    if (this.pending === 0) return this.character(byte);
    this.codePoint = (this.codePoint << 6) | (byte & 0x3f);
    this.pending -= 1;
    if (this.pending === 0) this.character(this.codePoint);
  }

  // A whole character of text has been read: the place after it is safe, and it may be the one
  // that passes the limit.
  private character(codePoint: number) {
    this.safe = this.offset;
    if (this.inChoice > 0 || this.open[this.open.length - 1] !== "w:t") return;
    if (BLANKS.has(codePoint)) return;
    this.textCount += 1;
    if (this.textCount > this.textLimit) this.cutAt = this.offset;
  }

  private referenceByte(byte: number) {
    const ends = byte === SEMICOLON || byte === LT || byte === AMP || byte <= 0x20;
    if (!ends && this.reference.length < 12) {
      this.reference.push(byte);
      return;
    }
    this.state = State.Text;
    const name = latin1.decode(new Uint8Array(this.reference));
    const numeric = /^#(x[0-9a-f]+|[0-9]+)$/i.exec(name);
    const codePoint = numeric
      ? Number.parseInt(numeric[1]!.replace(/^x/i, ""), /^x/i.test(numeric[1]!) ? 16 : 10)
      : NAMED_BLANKS.has(name)
        ? 0xa0
        : 0x21;
    this.character(codePoint);
    // A reference without its ";" ends at the byte that follows it, which is read as text.
    if (byte !== SEMICOLON && !this.cut) this.text(byte);
  }

  private tagName(byte: number) {
    if (this.name.length === 0 && !this.closes) {
      if (byte === SLASH) {
        this.closes = true;
        return;
      }
      if (byte === 0x21 || byte === 0x3f) {
        // "<!" or "<?": a comment, CDATA section, declaration or processing instruction.
        this.markup = [byte];
        this.markupEnd = byte === 0x3f ? "?>" : "";
        this.state = State.Markup;
        return;
      }
    }
    if (byte === GT || byte === SLASH || byte <= 0x20) {
      this.state = State.Tag;
      return this.tag(byte);
    }
    this.name.push(byte);
  }

  private tag(byte: number) {
    if (byte === 0x22 || byte === 0x27) {
      this.quote = byte;
      this.state = State.Quoted;
      return;
    }
    if (byte !== GT) {
      if (byte > 0x20) this.lastByte = byte;
      return;
    }
    this.state = State.Text;
    const name = latin1.decode(new Uint8Array(this.name));
    if (this.closes) {
      if (this.open[this.open.length - 1] === name) this.pop();
    } else if (this.lastByte !== SLASH) {
      this.open.push(name);
      this.closingBytes += name.length + 3;
      if (name === "mc:Choice") this.inChoice += 1;
      // Its closing tag would not fit: cut before it instead.
      if (this.offset + this.closingBytes > this.budget) {
        this.pop();
        this.cutAt = this.tagStart;
        return;
      }
    }
    this.safe = this.offset;
  }

  private pop() {
    const name = this.open.pop()!;
    this.closingBytes -= name.length + 3;
    if (name === "mc:Choice") this.inChoice -= 1;
  }

  private markupByte(byte: number) {
    if (this.markupEnd === "") {
      // "<!--" ends at "-->", "<![CDATA[" at "]]>", any other declaration at ">".
      this.markup.push(byte);
      const head = latin1.decode(new Uint8Array(this.markup));
      if (head === "!--") this.markupEnd = "-->";
      else if (head === "![CDATA[") this.markupEnd = "]]>";
      else if (!"!--".startsWith(head) && !"![CDATA[".startsWith(head)) this.markupEnd = ">";
      else return;
      this.markup = [];
      if (this.markupEnd !== ">" || byte !== GT) return;
    } else {
      this.markup.push(byte);
      if (this.markup.length > this.markupEnd.length) this.markup.shift();
      if (latin1.decode(new Uint8Array(this.markup)) !== this.markupEnd) return;
    }
    this.state = State.Text;
    this.safe = this.offset;
  }
}

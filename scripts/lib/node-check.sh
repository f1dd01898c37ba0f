# The Node.js that scripts/setup asks for instead of installing it: Debian 12's own nodejs is 18
# and has no npm, while the web build's tools need Node.js 20.19 or later on the 20 line, 22.12
# or later on the 22 line, or 24 or later (vite: ^20.19 || >=22.12; vitest: ^20 || ^22 || >=24).
node_check() {
  local found rest major minor
  found=$(node --version 2>/dev/null || true)
  rest=${found#v}
  major=${rest%%.*}
  rest=${rest#*.}
  minor=${rest%%.*}
  if command -v npm >/dev/null && [[ $major =~ ^[0-9]+$ && $minor =~ ^[0-9]+$ ]] &&
    { ((major == 20 && minor >= 19)) || ((major == 22 && minor >= 12)) || ((major >= 24)); }; then
    return 0
  fi
  found="${found:-no Node.js}"
  command -v npm >/dev/null || found="$found, no npm"
  echo "scripts/setup: Koravent's web build needs Node.js 20.19 or later on the 20 line, 22.12 or later on the 22 line, or 24 or later, with npm (found: $found); on Debian 12, whose own nodejs is 18, install Node.js 22 from NodeSource's Debian packages (https://github.com/nodesource/distributions; their nodejs brings npm), then run this again." >&2
  return 1
}

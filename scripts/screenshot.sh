#!/usr/bin/env bash
# Refreshes docs/images/editor.png: runs the editor under Xvfb on a generated
# demo ROM (glyph shapes drawn by our own generator) and captures its window.
# Usage: scripts/screenshot.sh [output.png]   (BUILD=dir to change the build
# directory, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/images/editor.png}"
build="${BUILD:-build}"

# ImageMagick's import captures the window; xwininfo (x11-utils) tells when
# it is there. Xvfb and xauth come with the build's own packages.
QFE_EXTRA_PACKAGES="imagemagick x11-utils" bash scripts/deps.sh
log="$(cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo 2>&1)" || { printf '%s\n' "$log" >&2; exit 1; }
cmake --build "$build" -j2 --target quillmarch-font-editor make-demo-rom >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tests/make-demo-rom" "$work/demo.rom"

# Runs inside the X server: starts the editor, waits for its window (at
# most 10 s), lets it settle, captures it and stops the editor.
cat >"$work/capture.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
title="$(basename "$2") - Quillmarch Font Editor"
"$1" "$2" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
shown=0
for _ in $(seq 100); do
  if xwininfo -name "$title" >/dev/null 2>&1; then shown=1; break; fi
  sleep 0.1
done
[ "$shown" -eq 1 ] || { echo "the editor's window never showed" >&2; exit 1; }
sleep 1
import -window "$title" "$3"
INNER
chmod +x "$work/capture.sh"
xvfb-run -a -s "-screen 0 1024x768x24" "$work/capture.sh" "$(cd "$build" && pwd)/src/app/quillmarch-font-editor" "$work/demo.rom" "$work/shot.png"
mkdir -p "$(dirname "$out")"
cp "$work/shot.png" "$out"
echo "wrote $out"

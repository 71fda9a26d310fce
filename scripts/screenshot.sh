#!/usr/bin/env bash
# Refreshes docs/images/editor.png: runs the editor under Xvfb on a generated
# demo ROM (glyph shapes drawn by our own generator) and captures its window.
# Usage: scripts/screenshot.sh [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/images/editor.png}"

QFE_EXTRA_PACKAGES="imagemagick" bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target quillmarch-font-editor make-demo-rom >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
./build/tests/make-demo-rom "$work/demo.rom"

cat >"$work/capture.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
"$1" "$2" &
pid=$!
for _ in $(seq 50); do
  if xwininfo -name "Quillmarch Font Editor" >/dev/null 2>&1; then break; fi
  sleep 0.1
done
sleep 1
import -window "Quillmarch Font Editor" "$3"
kill "$pid"
INNER
chmod +x "$work/capture.sh"
xvfb-run -a -s "-screen 0 1024x768x24" "$work/capture.sh" "$PWD/build/src/app/quillmarch-font-editor" "$work/demo.rom" "$work/shot.png"
mkdir -p "$(dirname "$out")"
cp "$work/shot.png" "$out"
echo "wrote $out"

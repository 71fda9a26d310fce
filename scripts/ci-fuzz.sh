#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, fuzz/), makes their seed corpora with
# our own generator, replays the kept regression inputs, then fuzzes each
# target for a bounded time. Any crash, sanitizer report, failed check,
# time-out (a single input over 60 s) or memory blow-up (over 4 GiB) fails.
# Usage: scripts/ci-fuzz.sh [seconds-per-target]   (default 120)
#   BUILD_FUZZ=dir to change the build directory.
# The targets run side by side on the machine's two cores: the wall
# time stays that of one target, each target gets its share of them.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${BUILD_FUZZ:-build-fuzz}"
seconds="${1:-120}"
targets=(picture rom session recovery text)
# Options of one target: the session's inputs are operation sequences, worth
# their full length from the start.
declare -A options=([session]="-max_len=1024 -len_control=0")

QFE_EXTRA_PACKAGES="clang libclang-rt-14-dev llvm-14" bash scripts/deps.sh

export QT_QPA_PLATFORM=offscreen
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQFE_BUILD_FUZZ=ON -DQFE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target fuzz_picture fuzz_rom fuzz_session fuzz_recovery fuzz_text \
  make-fuzz-seeds

work="$root/$build/fuzz-run"
rm -rf "$work"
for t in "${targets[@]}"; do mkdir -p "$work/seeds/$t" "$work/corpus/$t" "$work/artifacts/$t"; done
"$build/fuzz/make-fuzz-seeds" "$work/seeds/picture" "$work/seeds/rom" "$work/seeds/session" "$work/seeds/recovery" \
  "$work/seeds/text"

# Inputs that once failed, kept under fuzz/regressions/<target>/: each is run
# once and must pass.
for t in "${targets[@]}"; do
  dir="fuzz/regressions/$t"
  if compgen -G "$dir/*" >/dev/null; then
    echo "== replaying $(ls "$dir" | wc -l) kept inputs of fuzz_$t"
    "$build/fuzz/fuzz_$t" -rss_limit_mb=4096 -timeout=60 "$dir"/* >"$work/replay-$t.log" 2>&1 || {
      tail -n 60 "$work/replay-$t.log"
      echo "fuzz_$t: a kept regression input fails" >&2
      exit 1
    }
  fi
done

echo "== fuzzing ${targets[*]} for ${seconds} s each"
pids=()
for t in "${targets[@]}"; do
  # shellcheck disable=SC2086  # the options are words
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 ${options[$t]:-} \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/$t/" \
    "$work/corpus/$t" "$work/seeds/$t" >"$work/fuzz-$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz-$t.log")"
    cov="$(grep -o 'cov: [0-9]*' "$work/fuzz-$t.log" | tail -n 1)"
    echo "fuzz_$t: no finding in ${runs:-?} inputs (${cov:-cov: ?}) over ${seconds} s"
  else
    failed=1
    echo "fuzz_$t: FINDING (log: $work/fuzz-$t.log)" >&2
    grep -v -E '^#[0-9]+' "$work/fuzz-$t.log" | tail -n 80 >&2
    ls -l "$work/artifacts/$t" >&2
  fi
done
exit "$failed"

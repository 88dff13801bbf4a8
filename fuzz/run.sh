#!/bin/sh
# Builds the libFuzzer targets with clang (fuzzer, address and undefined-behaviour
# instrumentation) in build-fuzz/, apart from the normal build, then runs each for SECONDS
# on JOBS processes (default: every core), one target after the other, with inputs up to 1 MB.
# Crashes of this run land in build-fuzz/crashes/TARGET/; the run fails when there is any.
# Each target's last status line (executions, coverage, features, corpus) is printed. clang 16, as clang 14 rejects
# lambdas that capture structured bindings and fails to assemble coroutines with coverage and
# -fsanitize=function.
# Usage: fuzz/run.sh SECONDS [JOBS]
set -eu
seconds=${1:?usage: fuzz/run.sh SECONDS [JOBS]}
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
cxx=${BUSROUTE_FUZZ_CXX:-clang++-16}
build="$root/build-fuzz"

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "fuzz: $cxx cannot build libFuzzer targets. Install it with:"
  echo "  sudo apt-get install -y clang-16 libclang-rt-16-dev"
  exit 2
fi

mkdir -p "$build"
if ! { cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" &&
       cmake --build "$build" -j "$jobs" --target scene_fuzz console_fuzz; } >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log"
  echo "fuzz: the build failed (log: $build/build.log)"
  exit 2
fi

# The console's store commits with fsync; a memory file system keeps that cheap.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

failed=0
for target in scene console; do
  corpus="$build/corpus/$target"
  crashes="$build/crashes/$target"
  log="$build/$target.log"
  rm -rf "$crashes"
  mkdir -p "$corpus" "$crashes"
  # The seeds and the inputs of earlier crashes are read, never written; new inputs go to $corpus.
  "$build/${target}_fuzz" -fork="$jobs" -ignore_crashes=1 -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=2048 -max_len=1048576 -dict="$root/fuzz/$target.dict" -artifact_prefix="$crashes/" \
    "$corpus" "$root/fuzz/corpus/$target" "$root/fuzz/regressions/$target" >"$log" 2>&1 || true
  status=$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -n 1)
  found=$(find "$crashes" -type f | wc -l)
  echo "fuzz: $target: ${seconds}s x $jobs jobs, corpus $(find "$corpus" -type f | wc -l) inputs, $found crashes (log: $log)"
  echo "  last status: ${status:-none}"
  if [ "$found" -gt 0 ]; then
    failed=1
    echo "  replay one with: $build/${target}_fuzz FILE   (console lines and replies: BUSROUTE_FUZZ_ECHO=1)"
    find "$crashes" -type f | head -n 5 | sed 's/^/  /'
  fi
done
exit $failed

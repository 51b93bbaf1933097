#!/usr/bin/env bash
# Builds the libFuzzer targets (the settings, engine and history file loaders, each through
# a save and a reload, the line splitter they share, the query encoder, and the readers of
# what comes from the web: the description link in a page, the OpenSearch description, the
# icon check) with clang, AddressSanitizer and UBSan, and runs each of them, seeded with
# the checked-in corpus in tests/fuzz/corpus/<target>/.
#
#   bash scripts/fuzz.sh                      bounded run: 20000 runs per target (ctest -L fuzz)
#   bash scripts/fuzz.sh --runs N             N runs per target
#   bash scripts/fuzz.sh --seconds N          the longer run: N seconds per target
#   bash scripts/fuzz.sh --campaign --runs N  (or --seconds N) a campaign, see below
#   --until TIME                              with --campaign: every target ends by then
#                                             (anything `date -d` reads), done or not
#   --targets "A B"                           with --campaign: only these targets (the readers
#                                             a change touched); the others keep their lines
#   --build-dir DIR                           build folder (default: build-fuzz/)
#   --werror                                  compiler warnings are errors (the test command)
#
# New inputs are kept in <build folder>/tests/fuzz/corpus/<target>/, so a later run starts
# where the last one stopped; an input that shows a fault is saved in
# <build folder>/tests/fuzz/findings/ and the run fails. Replay one with
# <build folder>/tests/fuzz/fuzz_<target> <input file>.
#
# A campaign runs every target for the given length, two at a time (one a core), each from
# the checked-in corpus, then merges what it found into that corpus, minimised
# (-merge=1: the fewest inputs that keep its coverage; inputs named regression-* always
# stay), and writes the record to tests/fuzz/CAMPAIGN.md. Logs are kept in
# <build folder>/tests/fuzz/campaign/<target>.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build-fuzz"
runs=20000
seconds=""
campaign=""
until=""
werror=OFF
only=""
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --campaign) campaign=1; shift ;;
    --until) until=$(date -d "$2" +%s); shift 2 ;;
    --targets) only="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    --werror) werror=ON; shift ;;
    *) echo "usage: $0 [--campaign [--until TIME]] [--runs N | --seconds N]" \
            "[--build-dir DIR] [--werror]" >&2
       exit 2 ;;
  esac
done
targets=(settings engines history file_lines encoder description_link description icon)

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DSEEKSTRIP_FUZZ=ON \
  -DSEEKSTRIP_FUZZ_RUNS="$runs" -DCMAKE_COMPILE_WARNING_AS_ERROR="$werror" >/dev/null
cmake --build "$build_dir" --target seekstrip_fuzz_targets -j 2

fuzz_dir="$build_dir/tests/fuzz"
corpus_dir="$root/tests/fuzz/corpus"

if [[ -z "$seconds" && -z "$campaign" ]]; then
  ctest --test-dir "$build_dir" -L fuzz --output-on-failure
  exit
fi

if [[ -z "$campaign" ]]; then
  failed=0
  for target in "${targets[@]}"; do
    echo "== fuzz_$target for $seconds s"
    "$fuzz_dir/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$fuzz_dir/findings/$target-" \
      "$fuzz_dir/corpus/$target" "$corpus_dir/$target" 2>&1 |
      grep -vE '^#[0-9]+.*(NEW|REDUCE|pulse)' || failed=1
  done
  exit "$failed"
fi

# ----- campaign ---------------------------------------------------------------------------
work="$fuzz_dir/campaign"
rm -rf "$work"
mkdir -p "$work" "$fuzz_dir/findings"
if [[ -n "$seconds" ]]; then
  length=(-max_total_time="$seconds")
  described="$seconds s per target"
else
  length=(-runs="$runs")
  described="$runs executions per target"
fi
# Inputs up to 256 bytes for the files: a file's every kind of line fits many times over,
# and a run stays quick instead of slowing as the inputs grow to libFuzzer's default of
# 4 KiB. A page, a description or an icon needs more room: a description with its Url,
# parameters and images, an icon file with its header, directory and pixels.
max_len_of() {
  case "$1" in
    description_link | description | icon) echo 4096 ;;
    *) echo 256 ;;
  esac
}
commit=$(git -C "$root" rev-parse HEAD)
git -C "$root" diff --quiet HEAD -- src tests/fuzz ':!tests/fuzz/corpus' ':!tests/fuzz/CAMPAIGN.md' ||
  commit="$commit (with uncommitted changes)"
started=$(date -u '+%Y-%m-%d %H:%M UTC')

# One target: the run, then (when it found nothing) the minimised merge into the corpus,
# then its record line in $work/<target>.line.
campaign_target() {
  local target=$1 binary="$fuzz_dir/fuzz_$1" log="$work/$1.log"
  local new="$work/$1.new" merged="$work/$1.merged"
  mkdir -p "$new" "$merged"
  local status=0 cap=()
  if [[ -n "$until" ]]; then
    cap=(-max_total_time=$((until - $(date +%s) - 60))) # a minute left for the merge
    ((${cap[0]#*=} > 0)) || cap=(-runs=0)
  fi
  "$binary" "${length[@]}" -max_len="$(max_len_of "$target")" "${cap[@]}" -print_final_stats=1 \
    -artifact_prefix="$fuzz_dir/findings/campaign-$target-" \
    "$new" "$corpus_dir/$target" >"$log" 2>&1 || status=$?
  local executions coverage findings
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1 |
    sed -E 's/.*(cov: [0-9]+) (ft: [0-9]+).*/\1 edges, \2 features/')
  # libFuzzer ends with 72 when it is interrupted (SIGINT, SIGTERM): what it ran stands.
  if ((status == 0 || status == 72)); then
    "$binary" -merge=1 "$merged" "$corpus_dir/$target" "$new" >>"$log" 2>&1
    local kept
    for kept in "$corpus_dir/$target"/regression-*; do
      [[ -e "$kept" ]] || continue
      rm -f "$merged/$(sha1sum <"$kept" | cut -d' ' -f1)"
      cp "$kept" "$merged/"
    done
    rm -rf "${corpus_dir:?}/$target"
    cp -r "$merged" "$corpus_dir/$target"
    findings="no findings"
    ((status == 0)) || findings="no findings (interrupted)"
  else
    findings="FINDING (exit $status): $(grep -oE 'Test unit written to .*' "$log" | head -n 1 |
      sed 's/Test unit written to //' || true)"
  fi
  coverage="$coverage, corpus $(ls "$corpus_dir/$target" | wc -l) inputs"
  echo "$target: ${executions:-0} executions, $coverage, $findings" >"$work/$target.line"
  cat "$work/$target.line"
}

# Two at a time: the machine's two cores, one target each; the slowest two first, so that
# each core's pair ends near the same time.
order=(engines settings history description icon description_link encoder)
pending=("${order[@]}")
if [[ -n "$only" ]]; then
  pending=()
  for target in "${order[@]}"; do
    [[ " $only " == *" $target "* ]] && pending+=("$target")
  done
fi
while ((${#pending[@]})); do
  while (($(jobs -rp | wc -l) >= 2)); do wait -n || true; done
  campaign_target "${pending[0]}" &
  pending=("${pending[@]:1}")
done
wait

failed=0
{
  echo "# Fuzzing campaign"
  echo
  echo "The last campaign of scripts/fuzz.sh --campaign: $described, two targets at a time,"
  echo "each seeded with tests/fuzz/corpus/<target>/, its new coverage merged back minimised."
  echo
  echo "- Started: $started; ended: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- Commit: $commit"
  echo "- Machine: $(nproc) cores, $(clang++ --version | head -n 1)"
  echo
  for target in "${targets[@]}"; do
    if [[ -n "$only" && " $only " != *" $target "* ]]; then
      echo "$target: not run in this campaign  "
      continue
    fi
    line=$(cat "$work/$target.line" 2>/dev/null || echo "$target: did not finish")
    [[ "$line" == *"no findings" ]] || failed=1 # an interrupted run too
    echo "$line  "
  done
} >"$root/tests/fuzz/CAMPAIGN.md"
cat "$root/tests/fuzz/CAMPAIGN.md"
exit "$failed"

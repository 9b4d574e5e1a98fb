# Helpers of the end-to-end scripts that check VORNA through its log; sourced, never run.

# e2e_report_failure LOG CONSOLE MESSAGE...: the message, then the ends of VORNA's log and of
# its console output (where a sanitizer's report or Wine's backtrace of a crash lands).
e2e_report_failure() {
  local log=$1 console=$2
  shift 2
  echo "FAIL: $*" >&2
  if [ -f "$log" ]; then
    echo "--- log" >&2
    tail -40 "$log" >&2
  fi
  if [ -s "$console" ]; then
    echo "--- console" >&2
    tail -80 "$console" >&2
  fi
}

# e2e_missing_in_order LOG TEXT...: each TEXT must start a log message, in this order (others
# may come between). Prints the first one missing and fails; prints nothing otherwise.
e2e_missing_in_order() {
  local log=$1
  shift
  printf '%s\n' "$@" | awk -F '\t' 'NR == FNR { want[++n] = $0; next }
    { msg = $4; for (i = 5; i <= NF; i++) msg = msg FS $i
      if (k < n && index(msg, want[k + 1]) == 1) k++ }
    END { if (k < n) { print want[k + 1]; exit 1 } }' - "$log"
}

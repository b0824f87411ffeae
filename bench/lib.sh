# Shell helpers of the comparison scripts (sourced).
calc() { awk "BEGIN { print $* }"; }
seconds() { # runs "$@", prints its wall time in seconds
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    calc "$t1 - $t0"
}

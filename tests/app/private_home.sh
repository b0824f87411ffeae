# Sourced by the scripts that run the real program with servers of their own: a home for the
# run, with fresh settings, data and runtime folders (never the user's), gone with all in it
# when the script ends, after the processes the script listed in `pids` are ended.
home=$(mktemp -d)
pids=()
end_private_home() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$home"
}
trap end_private_home EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_CONFIG_HOME/vocab-trainer" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

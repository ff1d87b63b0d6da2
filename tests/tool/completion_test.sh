#!/usr/bin/env bash
# The bash completion of kx7resp-tool, driven as bash drives it: each case sets the words of
# a command line and the word being completed, and names the completions it must offer.
# Usage: completion_test.sh COMPLETION_FILE TOOL
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"
tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/dir" && touch "$work/machines.csv"
cd "$work"

failures=0
# expect "WORDS OF THE LINE" "EXPECTED COMPLETIONS": the last word is the one completed.
expect() {
    local line=$1 expected=$2
    read -ra COMP_WORDS <<<"$line"
    COMP_WORDS[0]=$tool
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$tool ${line#* }"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _kx7resp_tool
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    expected=$(printf '%s\n' $expected | sort | tr '\n' ' ')
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line': got '$got', expected '$expected'" >&2
        failures=$((failures + 1))
    fi
}

expect "kx7resp-tool " "generate list check update diff lsp --help --version"
expect "kx7resp-tool li" "list"
expect "kx7resp-tool generate --p" "--product"
expect "kx7resp-tool generate --no-" "--no-update-config --no-backup"
expect "kx7resp-tool generate --product " \
    "++HubProd++ ++LoneProd++ ++KitProd++ ++ConsoleProd++ ++GateLoneProd++ ++GateFleetProd++ ++ReachProd++"
expect "kx7resp-tool generate --product ++G" "++GateLoneProd++ ++GateFleetProd++"
expect "kx7resp-tool generate --product ++KitProd++ --component " \
    "++ToolboxComp++ ++LensComp++ ++GuideComp++"
expect "kx7resp-tool generate --product consoleprod --component ++L" "++LensComp++"
expect "kx7resp-tool generate --product hub" "hubprod"
expect "kx7resp-tool generate --product Gate" "gateloneprod gatefleetprod"
expect "kx7resp-tool generate --product kitprod --component l" "lenscomp"
expect "kx7resp-tool generate --product kitprod --component lenscomp --component " \
    "++ToolboxComp++ ++GuideComp++"
expect "kx7resp-tool generate --product kitprod --component=++GuideComp++ --component ++LensComp++ --component " \
    "++ToolboxComp++"
expect "kx7resp-tool generate --format " ""
expect "kx7resp-tool generate --component " ""
expect "kx7resp-tool generate --batch mach" "machines.csv"
expect "kx7resp-tool generate --output-dir " "dir"
expect "kx7resp-tool generate --batch machines.csv --d" "--directory --dry-run"
expect "kx7resp-tool list " "products components parameters --help"
expect "kx7resp-tool list components --" "--product --format --help"
expect "kx7resp-tool list parameters --format " "text json"
expect "kx7resp-tool generate --set" "--set --set-from-file --set-from-env"
expect "kx7resp-tool generate --set DIAGL" "DIAGLEVEL="
expect "kx7resp-tool generate --set diagp" "DIAGPATH="
expect "kx7resp-tool generate --set DFT_MON_S" "DFT_MON_SORT= DFT_MON_STMT="
expect "kx7resp-tool generate --product kitprod --set DFT_" ""
expect "kx7resp-tool generate --set-from-file VEXO_" "VEXO_NODENAME= VEXO_OWNER= VEXO_PASSWORD="
expect "kx7resp-tool generate --set-from-file VEXO_PASSWORD=mach" "VEXO_PASSWORD=machines.csv"
export KX7_COMPLETION_SECRET=x
expect "kx7resp-tool generate --set-from-env VEXO_PASSWORD=KX7_COMPLETION_S" \
    "VEXO_PASSWORD=KX7_COMPLETION_SECRET"
expect "kx7resp-tool generate --set DIAGLEVEL=" ""
expect "kx7resp-tool generate --values mach" "machines.csv"
expect "kx7resp-tool check --s" "--strict"
expect "kx7resp-tool check --f" "--format --fix"
expect "kx7resp-tool check --format " "text json sarif github"
expect "kx7resp-tool check --e" "--enable"
expect "kx7resp-tool check --disable " ""
expect "kx7resp-tool check ma" "machines.csv"
expect "kx7resp-tool update --d" "--directory --dry-run --drop"
expect "kx7resp-tool update --set-" "--set-from-file --set-from-env"
expect "kx7resp-tool update --product kitprod --component l" "lenscomp"
expect "kx7resp-tool update ma" "machines.csv"
expect "kx7resp-tool update --set DIAGL" "DIAGLEVEL="
expect "kx7resp-tool update --unset diagl" "DIAGLEVEL"
expect "kx7resp-tool diff --format " "text json"
expect "kx7resp-tool diff machines.csv ma" "machines.csv"

if [[ $failures -ne 0 ]]; then
    exit 1
fi
echo "completions as expected"

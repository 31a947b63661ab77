# Bash completion for quorvel-cli: its commands and their subcommands, each
# command's options and the values that come from a fixed set, file names by
# extension (folders kept, to walk into), and connection record names.
#
# Plain bash only (COMP_WORDS, COMP_CWORD, compgen): it needs none of the
# bash-completion package's helpers, so a script can source it and call
# _quorvel_cli itself.
#
# Record names are read when completing, from the quorvel-cli being completed
# (COMP_WORDS[0]), so an installed one and one in a build folder both list the
# records they would use. Names with spaces complete and are quoted by bash; a
# prefix typed with backslashes or an opening quote is matched unquoted. A name
# holding ':' or '=' (word breaks of bash) cannot be completed past that
# character, and one holding a tab is listed only up to it.

# Options that take a value, per command; the value is the next word, or the
# word after a '=' (which bash splits into a word of its own).
_quorvel_cli_valued() {
    case $1 in
        connect)
            echo "--address --port --local-port --accept-callbacks-from --connect-timeout" \
                "--for-seconds --log --poll --interval-ms --project --save-project --lcb --capture" \
                "--stats-ms --budget --save-on-breach --ring-minutes" ;;
        why)
            echo "--address --port --local-port --accept-callbacks-from --connect-timeout" \
                "--project --lcb --resource --event --watch-seconds" ;;
        capture) echo "--kinds --project --lcb --bucket-ms --resource --event --at --top --budget" ;;
    esac
}

_quorvel_cli_options() {
    case $1 in
        connect)
            echo "--address --port --local-port --accept-callbacks-from --connect-timeout" \
                "--accept-version-mismatch --for-seconds --log --poll --interval-ms --project" \
                "--save-project --lcb --mix --save-to-editor --capture --reconnect --stats-ms --json" \
                "--csv --budget --save-on-breach --ring-minutes --help" ;;
        why)
            echo "--resource --event --watch-seconds --address --port --local-port" \
                "--accept-callbacks-from --connect-timeout --accept-version-mismatch --project" \
                "--lcb --mix --json --help" ;;
        capture)
            case $2 in
                export) echo "--json --csv --kinds --project --lcb --help" ;;
                stats) echo "--json --csv --bucket-ms --help" ;;
                why) echo "--resource --event --at --project --lcb --json --help" ;;
                diff) echo "--top --json --project --lcb --help" ;;
                check) echo "--budget --json --project --lcb --help" ;;
                *) echo "--help" ;;
            esac ;;
        *) echo "--help" ;;
    esac
}

# Adds to COMPREPLY the words of $1 (space-separated) that start with $2.
_quorvel_cli_words() {
    local IFS=$' \t\n'
    COMPREPLY+=($(compgen -W "$1" -- "$2"))
}

# Adds the names of a comma-separated list: the names not given yet after the
# part typed before the last comma.
_quorvel_cli_list() {
    local names=$1 cur=$2 head= name
    if [[ $cur == *,* ]]; then head=${cur%,*},; fi
    local last=${cur##*,} rest=
    for name in $names; do
        [[ ,$head == *,$name,* ]] || rest+=" $name"
    done
    local IFS=$' \t\n'
    COMPREPLY+=($(compgen -P "$head" -W "$rest" -- "$last"))
}

# Adds the files whose names match the glob $1 (the extension in either letter
# case, spelt out: zsh's emulation of bash has no case conversion) and every
# folder.
_quorvel_cli_files() {
    local IFS=$'\n'
    COMPREPLY+=($(compgen -d -- "$2") $(compgen -f -X "!$1" -- "$2"))
    compopt -o filenames 2>/dev/null
}

_quorvel_cli_records() {
    local cli=$1 cur=$2 line name
    # The word as typed may be quoted: match what it stands for.
    cur=${cur//\\/}
    cur=${cur#[\"\']}
    [[ $cli == "~/"* ]] && cli=$HOME/${cli#"~/"}
    while IFS= read -r line; do
        name=${line%%$'\t'*}
        [[ -n $name && $name == "$cur"* ]] && COMPREPLY+=("$name")
    done < <("$cli" records list 2>/dev/null)
    compopt -o filenames 2>/dev/null
}

# The value of option $2 of command $1, being typed as $3.
_quorvel_cli_value() {
    local command=$1 option=$2 cur=$3
    case $option in
        --log) [[ $cur == *,* ]] || _quorvel_cli_words all "$cur"
            _quorvel_cli_list "events resources loading mixer scene" "$cur" ;;
        --poll) _quorvel_cli_list "voices objects loaded" "$cur" ;;
        --kinds) _quorvel_cli_list "events resources loading mixer scene" "$cur" ;;
        --accept-callbacks-from) _quorvel_cli_words any "$cur" ;;
        --project | --save-project) _quorvel_cli_files '*.[qQ][vV][lL]' "$cur" ;;
        --lcb) _quorvel_cli_files '*.[lL][cC][bB]' "$cur" ;;
        --capture) _quorvel_cli_files '*.[qQ][vV][cC]' "$cur" ;;
        --budget) _quorvel_cli_files '*.[jJ][sS][oO][nN]' "$cur" ;;
        --save-on-breach) local IFS=$'\n'
            COMPREPLY+=($(compgen -d -- "$cur"))
            compopt -o filenames 2>/dev/null ;;
    esac
}

_quorvel_cli() {
    COMPREPLY=()
    local cword=$COMP_CWORD cur=${COMP_WORDS[COMP_CWORD]}
    local cli=${COMP_WORDS[0]}
    if ((cword == 1)); then
        if [[ $cur == -* ]]; then
            _quorvel_cli_words "--help --version -h -V" "$cur"
        else
            _quorvel_cli_words "records connect why capture project" "$cur"
        fi
        return 0
    fi
    local command=${COMP_WORDS[1]}
    local valued=" $(_quorvel_cli_valued "$command") "

    # The words before the one being completed: the command's words apart from
    # options and their values, and whether that word is an option's value.
    local -a positional=()
    local i=2 word ended= pending=
    while ((i < cword)); do
        word=${COMP_WORDS[i]}
        if [[ -n $ended || $word != -?* ]]; then
            positional+=("$word")
        elif [[ $word == -- ]]; then
            ended=1
        elif [[ ${COMP_WORDS[i + 1]} == = ]]; then
            ((i += 2)) # --option=value
            ((i == cword)) && pending=$word
        elif [[ $valued == *" $word "* ]]; then
            ((i++))
            ((i == cword)) && pending=$word
        elif [[ ($command == connect || $command == why) && $word == --mix && ${COMP_WORDS[i + 1]} != -* ]]; then
            ((i++)) # --mix takes the next word for its preset unless it is an option
            ((i == cword)) && pending=--mix
        fi
        ((i++))
    done
    # "--option=" with nothing typed after the '=' yet.
    if [[ $cur == = && -z $ended ]]; then
        pending=${COMP_WORDS[cword - 1]}
        cur=
    fi
    if [[ -n $pending ]]; then
        _quorvel_cli_value "$command" "$pending" "$cur"
        return 0
    fi

    if [[ -z $ended && $cur == -* ]]; then
        _quorvel_cli_words "$(_quorvel_cli_options "$command" "${positional[0]}")" "$cur"
        return 0
    fi
    local n=${#positional[@]}
    case $command in
        records)
            if ((n == 0)); then
                _quorvel_cli_words "list add remove import export" "$cur"
            else
                case ${positional[0]} in
                    remove) ((n == 1)) && _quorvel_cli_records "$cli" "$cur" ;;
                    import) _quorvel_cli_files '*.[lL][sS][tT]' "$cur" ;;
                    export) ((n == 1)) && _quorvel_cli_files '*.[lL][sS][tT]' "$cur" ;;
                esac
            fi ;;
        connect | why)
            # A record and --address exclude each other.
            [[ " ${COMP_WORDS[*]} " == *" --address "* ]] && return 0
            ((n == 0)) && _quorvel_cli_records "$cli" "$cur" ;;
        capture)
            if ((n == 0)); then
                _quorvel_cli_words "show export stats why diff check" "$cur"
            elif ((n == 1)) || [[ ${positional[0]} == diff && n -eq 2 ]]; then
                _quorvel_cli_files '*.[qQ][vV][cC]' "$cur"
            fi ;;
        project)
            if ((n == 0)); then
                _quorvel_cli_words "show convert" "$cur"
            elif ((n == 1)) || [[ ${positional[0]} == convert && n -eq 2 ]]; then
                _quorvel_cli_files '*.[qQ][vV][lL]' "$cur"
            fi ;;
    esac
    return 0
}

complete -F _quorvel_cli quorvel-cli

# bash completion for vantrel-cli: its options, the values of those that take
# a fixed set, and file names everywhere else.
_vantrel_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--type=P" arrives as "--type", "=", "P".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    local values=
    case $prev in
        # Any case is accepted; the lower-case names are offered, the upper-case ones
        # to a word begun in upper case.
        -t | --type)
            if [[ $cur == [A-Z]* ]]; then
                values='BMP PNG SVG UTF8 ANSI'
            else
                values='bmp png svg utf8 ansi'
            fi
            ;;
        -l | --level) values='L M Q H' ;;
        --mask) values='auto 0 1 2 3 4 5 6 7' ;;
        --paper) values='a4 letter' ;;
        -v | --symversion | --max-version) values=$(echo {1..40}) ;;
        --recovery) values=$(echo {0..16}) ;;
        -s | --size | -m | --margin | --dpi | --name | --note | --text)
            COMPREPLY=()
            return
            ;;
        -o | --output | --sheet)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
    esac
    if [[ -n $values ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$values" -- "$cur")
        return
    fi
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--output --type --level --symversion --size
            --margin --dpi --mask --lha --name --verify --split --sheet --paper --note --recovery
            --max-version --restore --force --raw --ignore-parity --info --dry-run
            --json --quiet --text --help --version' -- "$cur")
        return
    fi
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -o filenames -F _vantrel_cli vantrel-cli

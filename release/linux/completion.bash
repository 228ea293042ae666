# bash completion for cadclean                             -*- shell-script -*-
# Options as the program's own --help lists them, so that a new option
# completes without a change here; a file after --log, a number after -j;
# otherwise folders only, since cadclean takes folders.

_cadclean()
{
    local cur prev words cword
    _init_completion || return

    case $prev in
        --help | --version | --names)
            return
            ;;
        --log)
            _filedir
            return
            ;;
        -j | --threads)
            COMPREPLY=($(compgen -W '0 1 2 4 8' -- "$cur"))
            return
            ;;
    esac

    local word
    for word in "${words[@]:1:cword-1}"; do
        if [[ $word == -- ]]; then
            _filedir -d
            return
        fi
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_parse_help "$1")' -- "$cur"))
        return
    fi
    _filedir -d
} &&
    complete -F _cadclean cadclean

# ex: filetype=sh

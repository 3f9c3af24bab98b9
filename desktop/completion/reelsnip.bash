# SPDX-License-Identifier: MIT
# bash completion for reelsnip: a capture or picture file to split, then the
# folder and stem of the numbered picture files; its options, read
# from `reelsnip --help`, stand alone.

_reelsnip()
{
    local cur prev words cword
    _init_completion || return

    # --help and --version stand alone.
    if ((cword == 1)) && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_parse_help "$1" | sort -u)' -- "$cur"))
        return
    fi
    local args
    _count_args
    case $args in
        1) _filedir '@(cap|pic)' ;;
        2) _filedir ;;
    esac
} &&
    complete -F _reelsnip reelsnip

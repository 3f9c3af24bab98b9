# SPDX-License-Identifier: MIT
# bash completion for reelsnip: a capture or picture file to split, then the
# folder and stem of the numbered picture files; the options are read from
# `reelsnip --help`.

_reelsnip()
{
    local cur prev words cword
    _init_completion || return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_parse_help "$1")' -- "$cur"))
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

# SPDX-License-Identifier: MIT
# bash completion for imgkind: any file may be a picture; its options, read
# from `imgkind --help`, count only as the first word.

_imgkind()
{
    local cur prev words cword
    _init_completion || return

    if ((cword == 1)) && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_parse_help "$1" | sort -u)' -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _imgkind imgkind

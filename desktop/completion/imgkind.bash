# SPDX-License-Identifier: MIT
# bash completion for imgkind: any file may be a picture; the options are
# read from `imgkind --help`.

_imgkind()
{
    local cur prev words cword
    _init_completion || return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_parse_help "$1")' -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _imgkind imgkind

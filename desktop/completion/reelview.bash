# SPDX-License-Identifier: MIT
# bash completion for reelview: its options, the names of the simulated
# hardware, a folder after --png, and capture and picture files. The options
# and the hardware names are read from `reelview --help`.

_reelview_hardware()
{
    "$1" --help 2>/dev/null | sed -n 's/^ *\(-., \)\{0,1\}--hardware.*: *//p' | tr -d ,
}

_reelview()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --hardware)
            COMPREPLY=($(compgen -W "$(_reelview_hardware "$1")" -- "$cur"))
            return
            ;;
        --png)
            _filedir -d
            return
            ;;
        --jobs | -j)
            return  # a number of threads
            ;;
    esac
    $split && return

    # After -- every word is a file name.
    local word ended=false
    for word in "${words[@]:1:cword-1}"; do
        [[ $word == -- ]] && ended=true
    done
    if ! $ended && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_parse_help "$1")' -- "$cur"))
        return
    fi
    _filedir '@(cap|pic)'
} &&
    complete -F _reelview reelview

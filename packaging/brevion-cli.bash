# bash completion for brevion-cli
_brevion_cli()
{
    local cur prev words cword
    _init_completion || return

    local commands="command counter decode devices firmware help history history-file login monitor params record report select send-pass test update-files versions"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case "${words[i]}" in
            --lang) ((i++)) ;;
            -*) ;;
            *) command="${words[i]}"; break ;;
        esac
    done

    case "$prev" in
        --lang) COMPREPLY=($(compgen -W "fr gb de es" -- "$cur")); return ;;
        --device) COMPREPLY=($(compgen -W "tcp:127.0.0.1:5000 serial: replay:" -- "$cur")); compopt -o nospace; return ;;
        --nature) COMPREPLY=($(compgen -W "compressor mattress" -- "$cur")); return ;;
        --out | --file | --template | --history | --test | --save-history) _filedir; return ;;
        --save-dir | --lang-dir | --folder) _filedir -d; return ;;
        --user | --endpoint | --seconds | --timeout | --chunk | --expect | --choose | --simulate | --locale \
            | --name | --address | --cp | --city | --phone | --mail | --pump-ref | --pump-sn | --mattress-ref \
            | --mattress-sn | --pump | --visit) return ;;
    esac

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version --lang" -- "$cur"))
        return
    fi

    local options="--help --lang"
    case "$command" in
        help) COMPREPLY=($(compgen -W "$commands" -- "$cur")); return ;;
        command) options+=" --device --expect" ;;
        counter) options+=" --device USER_1 USER_2 USER_3 USER_4" ;;
        decode) options+=" --hex --chunk --lang-dir --save-history" ;;
        devices) options+=" --simulate" ;;
        firmware) options+=" --device --check" ;;
        monitor) options+=" --device --seconds" ;;
        history) options+=" --device --out --timeout" ;;
        test) options+=" --device --save-dir" ;;
        history-file) options+=" check --locale" ;;
        login | update-files) options+=" --user --password-stdin --endpoint" ;;
        params) options+=" read write diff --device --nature --file --template --verify" ;;
        versions) options+=" --device --folder --mattress-kind" ;;
        record) options+=" list show pdf import --pump --visit --json --out --folder" ;;
        report) options+=" --history --test --name --address --cp --city --phone --mail --pump-ref --pump-sn --mattress-ref --mattress-sn --endpoint" ;;
        select) options+=" --simulate --choose" ;;
        send-pass) options+=" --endpoint" ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    [[ $cur == -* ]] || _filedir
} &&
    complete -F _brevion_cli brevion-cli

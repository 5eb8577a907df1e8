# Runs zsh's own completion on a command line, as a user's TAB would in an
# interactive zsh on a terminal (zpty), and prints what it offers: one line
# per match, the word, a tab, and the text shown beside it (empty if none).
# Its status is 0 unless the run fails or the completion writes to
# standard error.
# Usage: zsh -f complete.zsh FUNCTION_DIR LINE
zmodload zsh/zpty || exit 1
dir=$1
line=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/complete-zsh.XXXXXX") || exit 1
trap 'zpty -d shell 2>/dev/null; rm -rf -- $work' EXIT

# The shell under test: only FUNCTION_DIR added to its default fpath, and
# compadd wrapped so that each match is written to a file besides being
# offered; a hook after the completion says it is over. It reads this from
# a file, since text typed at its prompt would go through the line editor.
cat >$work/setup <<SETUP
fpath=(${(q)dir} \$fpath)
autoload -Uz compinit && compinit -u -D
out=${(q)work}/matches
exec 2>${(q)work}/errors
SETUP
cat >>$work/setup <<'SETUP'
compadd() {
	local i name
	local -a hits shown
	for ((i = 1; i < $#; i++)); do
		case ${@[i]} in
		--) break ;;
		# Calls that only ask which words would match add nothing.
		-[OAD]) builtin compadd "$@"; return ;;
		-d) name=${@[i+1]} ;;
		esac
	done
	[[ -n $name ]] && shown=("${(@P)name}")
	builtin compadd -O hits -D shown "$@"
	for ((i = 1; i <= $#hits; i++)); do
		print -r -- "$IPREFIX$hits[i]"$'\t'"$shown[i]" >>$out
	done
	builtin compadd "$@"
}
glimra_done() { : >>$out; : >$out.done; }
comppostfuncs=(glimra_done)
bindkey '^I' complete-word
SETUP
zpty shell zsh -f -i || exit 1
zpty -w shell ". ${(q)work}/setup"
zpty -w -n shell "$line"$'\t'
for ((i = 0; i < 200; i++)); do
	[[ -e $work/matches.done ]] && break
	sleep 0.05
done
[[ -e $work/matches.done ]] || { print -u2 "complete.zsh: no completion ran"; exit 1; }
# A completion that complains fails, though it may have offered words.
if [[ -s $work/errors ]]; then
	print -u2 "complete.zsh: the completion of '$line' wrote to standard error:"
	cat $work/errors >&2
	exit 1
fi
# A match that the completion offers twice (a word and its display) is
# one offer.
sort -u $work/matches

# Expands "repeat N COMMAND" lines of a replay's script into N lines.
$1 == "repeat" { for (i = 0; i < $2; ++i) { line = $0; sub(/^repeat +[0-9]+ +/, "", line); print line } next }
{ print }

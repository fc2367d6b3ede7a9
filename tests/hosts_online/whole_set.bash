# The whole set of two people the online shell tests and bench/online_kit.sh
# play, as whole_set() in online_set_test.cpp: seed 3, the title, the menu,
# both names, ten rounds in which the player to move lowers his gun into
# the ground, then no rankings and no other set.
# write_whole_set FILE [LINE...]: the LINEs come after the names.
write_whole_set() {
  {
    printf 'key Space\nkey Enter\ntype Alice\nkey Enter\ntype Bob\nkey Enter\n'
    [ $# -gt 1 ] && printf '%s\n' "${@:2}"
    for round in $(seq 10); do
      for _ in $(seq 65); do echo "key Left"; done
      echo "key Down"
      for _ in $(seq 200); do echo "key Left"; done
      echo "key Enter"
      [ "$round" -lt 10 ] && echo "key y"
    done
    printf 'key n\nkey n\n'
  } > "$1"
}

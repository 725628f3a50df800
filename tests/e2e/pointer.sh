# Pointer actions in an editor's design coordinates, sourced by the driven tests. The sourcing
# script defines `at X Y`, which prints the screen position of a design position.
move() { xdotool mousemove $(at "$1" "$2"); sleep 0.2; }
click() { move "$1" "$2"; xdotool click 1; sleep 0.4; }
drag() { # x y dx dy
    move "$1" "$2"; xdotool mousedown 1; sleep 0.1
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $(at $(($1 + $3 * i / 10)) $(($2 + $4 * i / 10))); sleep 0.04
    done
    xdotool mouseup 1; sleep 0.4
}

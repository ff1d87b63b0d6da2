# Sourced by the real-window tests: finding windows by their title, typing keys, and where
# the window manager's frame of a window lies. The test sets `dialog` to the program's dialog
# once it has found it.

# The visible windows titled like the regular expression, the program's dialog left out.
windows_titled() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "${dialog:-none}" || true
}
some_window_titled() { [ -n "$(windows_titled "$1")" ]; }
no_window_titled() { [ -z "$(windows_titled "$1")" ]; }

# Waits for a new window titled like the regular expression and gives it the focus.
await_window() {
    wait_for "a window titled $1" some_window_titled "$1"
    local id
    id=$(windows_titled "$1" | head -n 1)
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    echo "$id"
}

key() { xdotool key --delay 60 "$@"; }

# The frame of window $1 on the screen: x y width height (the window and the frame extents
# that the window manager reports for it).
frame_of() {
    local info x y width height left right top bottom
    info=$(xwininfo -id "$1")
    x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    width=$(awk '/Width:/ {print $2}' <<<"$info")
    height=$(awk '/Height:/ {print $2}' <<<"$info")
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
    echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# The size of the screen: width height.
screen_size() {
    xdpyinfo | awk '/dimensions:/ {split($2, size, "x"); print size[1], size[2]}'
}

# Whether the frame of window $1 lies wholly on the screen.
frame_on_screen() {
    local x y width height screen_width screen_height
    read -r x y width height < <(frame_of "$1")
    read -r screen_width screen_height < <(screen_size)
    ((x >= 0 && y >= 0 && x + width <= screen_width && y + height <= screen_height))
}

# Where a length starting at $1 goes along a screen side of $3 pixels when it is $2 long: there
# if it fits, otherwise moved as little as it takes, or to 0 when it is longer than the side.
clamped() {
    if (($2 > $3)); then
        echo 0
    elif (($1 < 0)); then
        echo 0
    elif (($1 + $2 > $3)); then
        echo $(($3 - $2))
    else
        echo "$1"
    fi
}

# Whether the frame of window $1 is centred over the frame of window $2, as far as the screen
# allows, within $3 pixels.
centred_over() {
    local x1 y1 w1 h1 x2 y2 w2 h2 screen_width screen_height x y
    read -r x1 y1 w1 h1 < <(frame_of "$1")
    read -r x2 y2 w2 h2 < <(frame_of "$2")
    read -r screen_width screen_height < <(screen_size)
    x=$(clamped $((x2 + (w2 - w1) / 2)) "$w1" "$screen_width")
    y=$(clamped $((y2 + (h2 - h1) / 2)) "$h1" "$screen_height")
    ((x1 - x <= $3 && x - x1 <= $3 && y1 - y <= $3 && y - y1 <= $3))
}

# The width in pixels of the text in the title bar of window $1 as the window manager draws it
# (its theme draws that text, and nothing else in the title bar, in pure white); 0 without it.
title_text_width() {
    local x y width height left right top bottom box
    read -r x y width height < <(frame_of "$1")
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
    box=$(import -window root -crop "${width}x$((top - bottom))+$x+$y" +repage png:- |
        convert - -fill black +opaque white -format '%@' info:)
    case $box in
        0x0* | *x0+*) echo 0 ;;
        *) echo "${box%%x*}" ;;
    esac
}

# A checksum of what window $1 shows.
window_image() { import -window "$1" rgb:- | md5sum | cut -d' ' -f1; }

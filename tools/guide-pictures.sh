#!/usr/bin/env bash
# Makes the user guide's pictures (docs/guide/images) anew from a demo database that this
# script builds: a small team with a few weeks of defects. Quillon runs on it on a virtual
# screen of its own, and each window the guide shows is photographed there.
# Usage: bash tools/guide-pictures.sh [BUILD_DIR]   (default build/debug, built beforehand)
# Needs Xvfb, xdotool, sqlite3 and ImageMagick's import (Debian: xvfb xdotool sqlite3
# imagemagick).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/debug}" && pwd)
images=$root/docs/guide/images
work=$(mktemp -d)
display=${GUIDE_DISPLAY:-:97}
xvfb_pid=
quillon_pid=

finish() {
    [[ -n $quillon_pid ]] && kill "$quillon_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# ---- the demo database --------------------------------------------------------------------
db=$work/team.quil
"$build/src/admin/quillon-admin" create "$db" --workflow standard >/dev/null
# Dates are days since 30 December 1899, local time; "ago N" is N days before today 09:00.
sqlite3 "$db" <<'SQL'
CREATE TEMP TABLE today AS
    SELECT julianday(date('now', 'localtime')) - 2415018.5 + 9.0 / 24 AS d;
INSERT INTO stakeholder (stakeholder_id, email, displayname, loginname, sys_sortorder, sys_readonly)
VALUES (1001, 'anna.berg@example.org', 'Anna Berg', 'anna', 1, 0),
       (1002, 'tom.keller@example.org', 'Tom Keller', 'tom', 2, 0),
       (1003, 'eva.lind@example.org', 'Eva Lind', 'eva', 3, 0),
       (1004, 'jonas.weber@example.org', 'Jonas Weber', 'jonas', 4, 0);
INSERT INTO component (component, sys_sortorder)
VALUES ('Editor', 1), ('Export', 2), ('Mail', 3), ('Installer', 4), ('Sync', 5);
CREATE TEMP TABLE demo (status, prio, sev, subject, description, comp, toid, fromid, ago,
                        foundversion, fixedversion);
INSERT INTO demo VALUES
 ('new', 'high', 'high', 'Crash when a comment holds an emoji',
  'Typing an emoji into the comment of a defect and saving ends the program.', 'Editor',
  1002, 1001, 1, '2.4', ''),
 ('open', 'medium', 'medium', 'Export to CSV drops the last line break',
  'The last row of the CSV file ends without a line break, so some spreadsheets skip it.',
  'Export', 1003, 1002, 3, '2.4', ''),
 ('in progress', 'critical', 'high', 'Sync stalls behind a proxy',
  'Behind the office proxy the sync waits forever at 80 %.', 'Sync', 1001, 1004, 4, '2.3', ''),
 ('fixed', 'medium', 'low', 'Größe of the preview window is not kept',
  'The preview window opens small again after every start.', 'Editor', 1004, 1003, 6, '2.3',
  '2.4'),
 ('tested', 'low', 'low', 'Typo in the installer''s welcome page',
  '"Wellcome" on the first page of the installer.', 'Installer', 1003, 1002, 8, '2.2', '2.4'),
 ('new', 'medium', 'medium', 'Mail to a group address bounces',
  'Notifications to team-qa@example.org come back as undeliverable.', 'Mail', 1002, 1003, 2,
  '2.4', ''),
 ('open', 'high', 'critical', 'Data loss when the share goes away while saving',
  'Pulling the network cable during a save leaves the file locked.', 'Sync', 1001, 1002, 9,
  '2.3', ''),
 ('reopened', 'medium', 'medium', 'Dark theme: selected row unreadable',
  'White text on a light grey selection in the dark theme.', 'Editor', 1004, 1001, 11, '2.2',
  '2.3'),
 ('closed', 'low', 'low', 'Installer asks twice for the folder',
  'The target folder is asked for on two pages.', 'Installer', 1002, 1004, 20, '2.1', '2.2'),
 ('rejected', 'low', 'low', 'Export should write Excel files',
  'Wish: an .xlsx export besides CSV.', 'Export', 1003, 1004, 15, '2.2', ''),
 ('new', 'low', 'medium', 'Search ignores the fixed version',
  'A word in the fixed version field is not found by the quick search.', 'Editor', 1001, 1003,
  0, '2.4', ''),
 ('in progress', 'high', 'medium', 'Attachments larger than 20 MB are not mailed',
  'The mail with a large attachment folder never arrives.', 'Mail', 1002, 1001, 5, '2.3', '');
INSERT INTO defectlist (statusid, priorityid, severityid, subject, description, componentid,
                        toid, fromid, foundbuild, fixedbuild, comments, history, opened,
                        modified, closed, lastread, foundversion, fixedversion)
SELECT s.status_id, p.priority_id, v.severity_id, demo.subject, demo.description,
       c.component_id, demo.toid, demo.fromid, 100 + demo.ago, 0, '', '',
       today.d - demo.ago, today.d - demo.ago / 2.0,
       CASE WHEN demo.status = 'closed' THEN today.d - demo.ago / 3.0 ELSE 0 END,
       CASE WHEN demo.toid = 1001 AND demo.ago < 3 THEN 0 ELSE today.d END,
       demo.foundversion, demo.fixedversion
FROM demo, today
JOIN status s ON s.status = demo.status
JOIN priority p ON p.priority = demo.prio
JOIN severity v ON v.severity = demo.sev
JOIN component c ON c.component = demo.comp
ORDER BY demo.ago DESC;
SQL

# ---- the screen and the program -----------------------------------------------------------
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run DISPLAY=$display
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# This workstation's settings: a window placement (11 little-endian 32-bit fields) and the
# system's mail as its method, so that no question about mail stands before the windows.
le32() {
    local v=$(($1 & 0xffffffff))
    printf '\\x%x\\x%x\\x%x\\x%x' $((v & 255)) $(((v >> 8) & 255)) $(((v >> 16) & 255)) \
        $(((v >> 24) & 255))
}
placement="$(le32 44)$(le32 0)$(le32 1)$(le32 -1)$(le32 -1)$(le32 -1)$(le32 -1)"
placement+="$(le32 0)$(le32 0)$(le32 1100)$(le32 760)"
mkdir -p "$XDG_CONFIG_HOME/QuillonProject"
printf '[Settings]\nmainWindowPosition=@ByteArray(%s)\nmail=@ByteArray(%s%s)\n' \
    "$placement" "$(le32 8)" "$(le32 1)" >"$XDG_CONFIG_HOME/QuillonProject/Quillon.conf"

# Never someone else's screen: the keys and clicks below would go to their windows.
if xdotool getmouselocation >/dev/null 2>&1; then
    echo "display $display is in use; choose another with GUIDE_DISPLAY" >&2
    exit 1
fi
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# The window with the given title once it shows, as a decimal window id.
window_named() {
    xdotool search --sync --onlyvisible --name "$1" | head -n 1
}
# Photographs a window into the guide's folder.
photograph() {
    sleep 0.5
    import -window "$1" "$images/$2"
    echo "made $images/$2"
}

"$build/src/quillon" "$db" -autologin=anna >"$work/quillon.log" 2>&1 &
quillon_pid=$!
main=$(window_named 'team.quil - Quillon')
photograph "$main" main-window.png

# The places below are those of the toolbar and the menu bar at the left of the window.
xdotool mousemove --window "$main" 100 34 click 1 # the toolbar's "send e-mail"
dialog=$(window_named 'send mails')
photograph "$dialog" send-mail.png
xdotool windowfocus --sync "$dialog" key Escape

xdotool mousemove --window "$main" 199 8 click 1 # Setup
sleep 0.5
xdotool mousemove --window "$main" 234 51 click 1 # Options...
dialog=$(window_named '^Options$')
photograph "$dialog" options-mail.png
xdotool windowfocus --sync "$dialog" key Escape

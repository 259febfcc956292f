#!/usr/bin/env bash
# Fails when a source file under src/ includes a header of a layer above its own, or a Qt
# module its layer may not use. The layers, lowest first, and what each may include:
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=${1:-$root/src}

declare -A allowed=(
  [model]="model"
  [pricing]="model pricing"
  [portfolio]="model pricing portfolio"
  [marketdata]="model pricing portfolio marketdata"
  [storage]="model pricing portfolio marketdata storage"
  [charts]="model pricing portfolio marketdata charts"
  [net]="model marketdata net"
  [ui]="model pricing portfolio marketdata charts net ui"
  [app]="model pricing portfolio marketdata storage charts net ui app"
  [cli]="model pricing portfolio marketdata storage charts net cli"
)
# Qt: none below marketdata; QtCore (and QtXml) only in marketdata and storage.
no_qt='^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q'
gui_qt='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Qt(Gui|Widgets|Network|PrintSupport|Svg)/|Q(Widget|Application|GuiApplication|Painter|Image|Pixmap|Color|Font|FontMetrics|Pen|Brush|Network[A-Za-z]*|TcpSocket|TcpServer|Dialog|MainWindow|Label|PushButton|TableView)>)'

status=0
for layer in "${!allowed[@]}"; do
  [ -d "$src/$layer" ] || continue
  while IFS= read -r -d '' file; do
    while IFS= read -r hit; do
      target=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([a-z]+)\/.*/\1/' <<<"$hit")
      [[ " ${allowed[$layer]} " == *" $target "* ]] && continue
      [ -d "$src/$target" ] || continue
      echo "${file#$root/}: $layer may not include $target: $hit"
      status=1
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "$file")
    case $layer in
      model|pricing|portfolio) pattern=$no_qt ;;
      marketdata|storage) pattern=$gui_qt ;;
      *) pattern= ;;
    esac
    if [ -n "$pattern" ] && grep -Eq "$pattern" "$file"; then
      echo "${file#$root/}: $layer may not use this Qt module: $(grep -E "$pattern" "$file" | head -1)"
      status=1
    fi
  done < <(find "$src/$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done
[ $status -eq 0 ] && echo "layers ok"
exit $status

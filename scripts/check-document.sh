#!/usr/bin/env bash
# Fails when code outside the document writes into the document's state. The document keeps
# its state private and lends it for reading; this finds the writes the compiler cannot:
# an assignment through what an accessor returns (a position, a chain, a found strategy),
# or to a field of a position or chain in the layers that only read them.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=${1:-$root/src}

# Assignments (=, +=, …, ++, --) through an accessor of a document.
through_doc='(doc\(\)|doc_|document\(\)|\bdoc\b|ctx_\.doc)[^;]*(\.|->)[A-Za-z_]+(\[[^]]*\])?[[:space:]]*([-+*/]?=[^=]|\+\+|--)'
# Fields of positions, chains and strategies the document holds.
fields='saved|index|op_type|op_amount|op_bid|op_ask|op_commission|op_implied|op_intrinsic|op_oi|expired|inTheMoney|span|multiple|quotes|histVol|close_min|close_max|historical_item|trend|loadedOptions|expirations|breeks|bliks|points|maxValue|minValue|average'
field_write="->($fields)[[:space:]]*([-+*/]?=[^=]|\\+\\+|--)"
# A kind of underlying, made by its dialog, belongs to the application, not to a document.
not_document='^[0-9]+:[[:space:]]*//|[^A-Za-z_]kind->' 

status=0
while IFS= read -r -d '' file; do
    while IFS= read -r hit; do
        echo "${file#$root/}: writes into the document's state: $hit"
        status=1
    done < <(grep -nE "$through_doc|$field_write" "$file" | grep -vE "$not_document")
done < <(find "$src/ui" "$src/app" "$src/charts" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null)
[ $status -eq 0 ] && echo "document writes ok"
exit $status

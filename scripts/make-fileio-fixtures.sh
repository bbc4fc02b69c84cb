#!/usr/bin/env bash
# Makes the spreadsheet and text files that the file import tests read
# (tests/app/data/fileio-*). The workbooks are written by LibreOffice Calc from
# one flat OpenDocument source, so the tests read files a real spreadsheet
# program made. Needs: soffice (apt-get install libreoffice-calc), iconv.
# The generated files are committed; run this again only to remake them.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/tests/app/data"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

command -v soffice >/dev/null || { echo "soffice not found: apt-get install -y --no-install-recommends libreoffice-calc" >&2; exit 1; }

# Flat OpenDocument spreadsheet with typed cells. $1 = file, $2 = "emptyfirst"
# to put an empty sheet in front of the data sheet.
write_fods() {
  local file="$1" mode="${2:-}"
  {
    cat <<'HEAD'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:date-style style:name="NDate">
   <number:year number:style="long"/><number:text>-</number:text>
   <number:month number:style="long"/><number:text>-</number:text>
   <number:day number:style="long"/>
  </number:date-style>
  <number:date-style style:name="NDateTime">
   <number:year number:style="long"/><number:text>-</number:text>
   <number:month number:style="long"/><number:text>-</number:text>
   <number:day number:style="long"/><number:text> </number:text>
   <number:hours number:style="long"/><number:text>:</number:text>
   <number:minutes number:style="long"/><number:text>:</number:text>
   <number:seconds number:style="long"/>
  </number:date-style>
  <style:style style:name="ceDate" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="NDate"/>
  <style:style style:name="ceDateTime" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="NDateTime"/>
 </office:automatic-styles>
 <office:body>
  <office:spreadsheet>
HEAD
    if [ "$mode" = emptyfirst ]; then
      cat <<'EMPTY'
   <table:table table:name="空表">
    <table:table-column/>
    <table:table-row><table:table-cell/></table:table-row>
   </table:table>
EMPTY
    fi
    cat <<'DATA'
   <table:table table:name="库存">
    <table:table-column table:number-columns-repeated="7"/>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>型号</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>品牌</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>数量</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>单价</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>入库日期</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>入库时间</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>备注</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>LM358DR</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>TI</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="1000"><text:p>1000</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="12.5"><text:p>12.5</text:p></table:table-cell>
     <table:table-cell table:style-name="ceDate" office:value-type="date" office:date-value="2024-03-15"><text:p>2024-03-15</text:p></table:table-cell>
     <table:table-cell table:style-name="ceDateTime" office:value-type="date" office:date-value="2024-03-15T09:30:00"><text:p>2024-03-15 09:30:00</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>现货,含税</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>0805-10K</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>国巨</text:p></table:table-cell>
     <table:table-cell/>
     <table:table-cell office:value-type="float" office:value="-3.25"><text:p>-3.25</text:p></table:table-cell>
     <table:table-cell table:style-name="ceDate" office:value-type="date" office:date-value="2023-12-31"><text:p>2023-12-31</text:p></table:table-cell>
     <table:table-cell/>
     <table:table-cell office:value-type="string"><text:p>第一行</text:p><text:p>第二行</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>STM32F103C8T6</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>意法半导体</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="250"><text:p>250</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="0.1"><text:p>0.1</text:p></table:table-cell>
     <table:table-cell/>
     <table:table-cell table:style-name="ceDateTime" office:value-type="date" office:date-value="2024-01-02T18:05:59"><text:p>2024-01-02 18:05:59</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>=SUM(A1:A2)</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell table:number-columns-repeated="7"/>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>芯片"引号"</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>三星</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="1234567.891"><text:p>1234567.891</text:p></table:table-cell>
     <table:table-cell table:style-name="ceDate" office:value-type="date" office:date-value="2024-02-29"><text:p>2024-02-29</text:p></table:table-cell>
     <table:table-cell table:style-name="ceDateTime" office:value-type="date" office:date-value="2024-02-29T23:59:59"><text:p>2024-02-29 23:59:59</text:p></table:table-cell>
     <table:table-cell/>
    </table:table-row>
   </table:table>
  </office:spreadsheet>
 </office:body>
</office:document>
DATA
  } > "$file"
}

write_fods "$WORK/fileio-sample.fods"
write_fods "$WORK/fileio-emptyfirst.fods" emptyfirst

convert() {   # $1 = target filter, $2 = source
  soffice --headless "-env:UserInstallation=file://$WORK/profile" \
    --convert-to "$1" --outdir "$WORK" "$2" >/dev/null 2>&1
}
convert xlsx "$WORK/fileio-sample.fods"
convert xls "$WORK/fileio-sample.fods"
convert xlsx "$WORK/fileio-emptyfirst.fods"
convert xls "$WORK/fileio-emptyfirst.fods"
# Comma separated, quote as text delimiter, UTF-8, cells as shown.
convert 'csv:Text - txt - csv (StarCalc):44,34,76,1' "$WORK/fileio-sample.fods"

cp "$WORK/fileio-sample.fods" "$WORK/fileio-sample.xlsx" "$WORK/fileio-sample.xls" \
   "$WORK/fileio-emptyfirst.xlsx" "$WORK/fileio-emptyfirst.xls" "$OUT/"
# The same text three ways: UTF-8 without mark, with mark, GB18030.
cp "$WORK/fileio-sample.csv" "$OUT/fileio-sample-utf8.csv"
{ printf '\xEF\xBB\xBF'; cat "$WORK/fileio-sample.csv"; } > "$OUT/fileio-sample-utf8bom.csv"
iconv -f UTF-8 -t GB18030 "$WORK/fileio-sample.csv" > "$OUT/fileio-sample-gb18030.csv"

# Damaged files: workbooks cut short, and text that is no workbook at all.
head -c 3000 "$WORK/fileio-sample.xlsx" > "$OUT/fileio-damaged.xlsx"
head -c 2600 "$WORK/fileio-sample.xls" > "$OUT/fileio-damaged.xls"
printf 'this is not a workbook\n' > "$OUT/fileio-notaworkbook.xls"

# Hand-written packages for what LibreOffice does not write: first sheet in
# workbook order is not sheet1.xml, 1904 date system, built-in and custom date
# formats, inline and rich-text strings with phonetic runs, _xHHHH_ escapes,
# cells without references, booleans, formula results and error cells; and two
# broken ones (shared-string index out of range, malformed sheet XML).
handmade() {   # $1 = output file, $2 = cell of A2 ("good", "badindex" or "badxml")
  local dir="$WORK/pkg-$2"
  rm -rf "$dir"; mkdir -p "$dir/_rels" "$dir/xl/_rels" "$dir/xl/worksheets"
  cat > "$dir/[Content_Types].xml" <<'X'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/strings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>
X
  cat > "$dir/_rels/.rels" <<'X'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>
X
  cat > "$dir/xl/workbook.xml" <<'X'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="1"/><sheets><sheet name="数据" sheetId="2" r:id="rId2"/><sheet name="其他" sheetId="1" r:id="rId1"/></sheets></workbook>
X
  cat > "$dir/xl/_rels/workbook.xml.rels" <<'X'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/strings.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>
X
  cat > "$dir/xl/styles.xml" <<'X'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts><cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/><xf numFmtId="164" applyNumberFormat="1"/><xf numFmtId="22" applyNumberFormat="1"/><xf numFmtId="20" applyNumberFormat="1"/></cellXfs></styleSheet>
X
  cat > "$dir/xl/strings.xml" <<'X'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3"><si><t>名称</t></si><si><r><rPr><b/></rPr><t>电</t></r><r><t xml:space="preserve">阻 </t></r><rPh sb="0" eb="1"><t>でんき</t></rPh></si><si><t>数量</t></si></sst>
X
  cat > "$dir/xl/worksheets/sheet1.xml" <<'X'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>不应读取</t></is></c></row></sheetData></worksheet>
X
  local a2='<c r="A2" t="s"><v>1</v></c>' close='</worksheet>'
  [ "$2" = badindex ] && a2='<c r="A2" t="s"><v>99</v></c>'
  [ "$2" = badxml ] && close='</worksheet'
  cat > "$dir/xl/worksheets/sheet2.xml" <<X
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" s="0" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>日期</t></is></c><c t="s"><v>2</v></c><c t="inlineStr"><is><t>完成</t></is></c><c t="inlineStr"><is><t>时间</t></is></c><c t="inlineStr"><is><t>结果</t></is></c></row><row r="2">$a2<c r="B2" s="1"><v>0</v></c><c><v>12.5</v></c><c t="b"><v>1</v></c><c s="4"><v>0.75</v></c><c t="str"><f>A1</f><v>公式结果</v></c></row><row r="3"><c r="C3" t="inlineStr"><is><t></t></is></c></row><row r="4"><c r="A4" t="inlineStr"><is><t>Tab_x0009_X</t></is></c><c r="B4" s="2"><v>1</v></c><c r="C4" t="e"><v>#N/A</v></c><c r="D4" t="b"><v>0</v></c><c r="F4" s="3"><v>1.5</v></c></row></sheetData>$close
X
  rm -f "$1"
  (cd "$dir" && zip -X -q -r "$1" '[Content_Types].xml' _rels xl)
}
handmade "$OUT/fileio-handmade.xlsx" good
handmade "$OUT/fileio-badindex.xlsx" badindex
handmade "$OUT/fileio-badxml.xlsx" badxml

ls -l "$OUT"/fileio-*

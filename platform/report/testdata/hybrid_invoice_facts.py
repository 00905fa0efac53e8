#!/usr/bin/python3
"""Prints what a hybrid e-invoice PDF says about itself, one "key=value" a line.

Usage: hybrid_invoice_facts.py PDF [NAME OUT]...  (each NAME's embedded bytes go to OUT)
"""
import sys
import xml.etree.ElementTree as ET

import pikepdf

pdf = pikepdf.open(sys.argv[1])
root = pdf.Root
print("version=" + pdf.pdf_version)
for spec in root.get("/AF", []):
    name = str(spec.get("/UF", spec.get("/F")))
    stream = spec.EF.F
    print("af=%s|%s|%s|%s" % (name, spec.get("/AFRelationship"), stream.get("/Subtype"),
                               "moddate" if "/ModDate" in stream.get("/Params", {}) else "-"))
for name in pdf.attachments:
    print("attachment=" + name)
NS = {
    "pdfaid": "http://www.aiim.org/pdfa/ns/id/",
    "fx": "urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#",
    "pdfaSchema": "http://www.aiim.org/pdfa/ns/schema#",
}
xmp = ET.fromstring(root.Metadata.read_bytes())
for key in ("pdfaid:part", "pdfaid:conformance", "fx:DocumentType", "fx:DocumentFileName",
            "fx:Version", "fx:ConformanceLevel"):
    prefix, local = key.split(":")
    qname = "{%s}%s" % (NS[prefix], local)
    values = [e.text for e in xmp.iter(qname)]
    values += [e.get(qname) for e in xmp.iter() if e.get(qname) is not None]
    print("%s=%s" % (key, ",".join(v or "" for v in values)))
uris = [e.text for e in xmp.iter("{%s}namespaceURI" % NS["pdfaSchema"])]
print("extension_schema=" + ("yes" if NS["fx"] in uris else "no"))
print("output_intent=" + ("yes" if "/OutputIntents" in root else "no"))
args = sys.argv[2:]
for name, out in zip(args[0::2], args[1::2]):
    with open(out, "wb") as f:
        f.write(pdf.attachments[name].get_file().read_bytes())

// Reads an ADIF file with tcadif, a strict reader that checks every field's
// type and enumeration and each QSO's required fields; prints the number of
// QSOs, or the reader's complaint and exits 1.
'use strict';
const { ADIF } = require('tcadif');
const fs = require('fs');

try {
    const adif = ADIF.parse(fs.readFileSync(process.argv[2]).toString());
    const qsos = adif.toObject().qsos || [];
    console.log(`${qsos.length} QSOs`);
} catch (err) {
    console.error(`rejected: ${err.message}`);
    process.exit(1);
}

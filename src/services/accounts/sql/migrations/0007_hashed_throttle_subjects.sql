-- Throttle subjects (an address, an e-mail) are kept as their SHA-256 in hex
-- (auth.throttle_subject): every subject then fits the index whatever its length, and the table
-- holds no e-mail addresses. The rows already there are hashed the same way; the expression is
-- written out here because the functions are defined only after the numbered migrations.
update auth.throttle_events set subject = encode(sha256(convert_to(subject, 'UTF8')), 'hex');
